// The symbol table: declarations, the name search with one subscript, access to a found entry.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "runtime/runtime.h"

namespace course {

namespace {

constexpr int kMaxCapacity = 32767;
constexpr int kMaxPool = 1 << 20;
constexpr int kMaxGroup = 65535;

// The table is allocated once, by the first declaration, with the capacities it is given.
void allocate(SymbolTable& table, int maxsyms, int strsize) {
  // Entries and pool are allocated separately, because a program may declare numbers first. A
  // later call with larger capacities does not enlarge either.
  if (!table.entries) {
    table.capacity = std::clamp(maxsyms, 0, kMaxCapacity);
    table.entries = std::make_unique<Symbol[]>(table.capacity);
  }
  if (strsize >= 0 && !table.pool) {
    table.pool_size = std::clamp(strsize, 0, kMaxPool);
    table.pool = std::make_unique<char[]>(table.pool_size + 1);
  }
}

// A declared item: NAME or NAME[n]. The name is cut to kNameLength characters.
struct DeclaredItem {
  // Zero-filled to the end, since find_group compares the whole array and not just the name.
  char name[kNameLength + 1] = {};
  int count = 1;
};

DeclaredItem declared_item(const char* field) {
  DeclaredItem item;
  const char* bracket = std::strchr(field, '[');
  std::size_t length = bracket ? static_cast<std::size_t>(bracket - field) : std::strlen(field);
  std::memcpy(item.name, field, std::min<std::size_t>(length, kNameLength));
  // `X[5]` gives 5 and `X[0]` declares nothing. The upper limit keeps the count within the 16 bits
  // of Symbol::count.
  if (bracket) item.count = std::clamp<int32_t>(decimal_value(bracket + 1), 0, kMaxGroup);
  return item;
}

// Nothing is checked here: the caller must already have limited `made` to the free entries and,
// for strings, to the free pool bytes.
void append(SymbolTable& table, const DeclaredItem& item, int made, char kind, int32_t minimum,
            int32_t maximum) {
  // A binding may have recorded a name as not found that these entries now supply.
  if (made > 0) table.changed();
  for (int i = 0; i < made; ++i) {
    Symbol& symbol = table.entries[table.count++];
    std::memcpy(symbol.name, item.name, sizeof symbol.name);
    symbol.minimum = minimum;
    symbol.maximum = maximum;
    symbol.kind = kind;
    // The number made, not the number asked for: find_group steps over a group by this count, so a
    // group cut short must carry its real size.
    symbol.count = static_cast<uint16_t>(made);
    if (kind == 'S') {
      // A string's value is the offset of its text in the pool. With a maximum of 4 and pool_used
      // at 10, three entries get 10, 15 and 20, and pool_used ends at 25.
      symbol.value = table.pool_used;
      table.pool[table.pool_used] = 0;
      table.pool_used += maximum + 1;
    } else {
      symbol.value = 0;
    }
  }
}

}  // namespace

void DCLNUM(Runtime& rt, int maxsyms) {
  SymbolTable& table = rt.symbols;
  // The -1 leaves the pool unallocated, so that the first DCLSTR can size it.
  allocate(table, maxsyms, -1);
  int32_t minimum = getnum(rt, fields::DCLNUM::minimum);
  int32_t maximum = getnum(rt, fields::DCLNUM::maximum);
  int limit = std::min(std::max(maxsyms, 0), table.capacity);
  const StatementArgs& args = rt.args;
  for (int k = fields::DCLNUM::group::kFirst; args.present(k); ++k) {
    DeclaredItem item = declared_item(args.field(k));
    // The difference is negative when this maxsyms is below the entries already declared; the
    // clamp then makes none. Otherwise an array may be made in part, with one message for each
    // entry left out.
    int made = std::clamp(limit - table.count, 0, item.count);
    append(table, item, made, 'N', minimum, maximum);
    for (int i = made; i < item.count; ++i) message(rt, "DCLNUM ERROR, MAXSYMS=%d\n", maxsyms);
  }
}

void DCLSTR(Runtime& rt, int maxsyms, int strsize) {
  SymbolTable& table = rt.symbols;
  allocate(table, maxsyms, strsize);
  // The length is cut to 16 bits first, so 40000 turns negative and ends up as 0.
  int32_t length = std::max<int32_t>(static_cast<int16_t>(getnum(rt, fields::DCLSTR::length)), 0);
  int limit = std::min(std::max(maxsyms, 0), table.capacity);
  int pool_limit = std::min(std::max(strsize, 0), table.pool_size);
  const StatementArgs& args = rt.args;
  for (int k = fields::DCLSTR::group::kFirst; args.present(k); ++k) {
    DeclaredItem item = declared_item(args.field(k));
    // Each string takes its length plus a zero: with a limit of 20, 6 bytes used and length 4, 14
    // / 5 lets 2 strings fit.
    int fit_in_pool = (pool_limit - table.pool_used) / (length + 1);
    int made = std::clamp(std::min(limit - table.count, fit_in_pool), 0, item.count);
    append(table, item, made, 'S', 0, length);
    for (int i = made; i < item.count; ++i)
      message(rt, "DCLSTR ERROR, MAXSYMS=%d STRSIZE=%d\n", maxsyms, strsize);
  }
}

namespace {

// The first entry of the first group whose name is the first kNameLength characters of `name`, or
// kNotFound. Only the first entry of each group is compared, so an array is skipped whole.
int find_group(const SymbolTable& table, std::string_view name) {
  char key[kNameLength + 1] = {};
  // Cut as declared_item cuts it, so a name longer than kNameLength still finds its declaration.
  std::memcpy(key, name.data(), std::min<std::size_t>(name.size(), kNameLength));
  // The step is at least 1, so the loop advances even on a count of 0.
  for (int e = 0; e < table.count; e += std::max<int>(table.entries[e].count, 1)) {
    const Symbol& symbol = table.entries[e];
    if (symbol.name[0] == key[0] && std::memcmp(symbol.name, key, sizeof key) == 0) return e;
  }
  return kNotFound;
}

int report_not_found(const Runtime& rt, std::string_view name) {
  message(rt, "%s ERROR, %.*s VARIABLE NOT FOUND\n", "", static_cast<int>(name.size()),
          name.data());
  return kNotFound;
}

// Remembers only the group and whether there is a subscript. The subscript's value is left to
// resolve, since its variable can change while the table does not.
uint64_t bind(const SymbolTable& table, const char* name) {
  std::size_t length = strnlen(name, kMaxArgText);
  const char* bracket = static_cast<const char*>(std::memchr(name, '[', length));
  std::size_t name_length = bracket ? static_cast<std::size_t>(bracket - name) : length;
  int group = find_group(table, std::string_view(name, name_length));
  return BindingWord::make(table.generation, bracket != nullptr, group);
}

// The name search of `name` with its subscript; with `binding`, the group found by the last
// search while the table was as it is now.
int resolve(const Runtime& rt, const char* name, NameBinding* binding, bool report) {
  const SymbolTable& table = rt.symbols;
  uint64_t word = 0;
  if (binding) {
    word = BindingWord::load(*binding);
    // Made under another generation, the word may name the wrong group or miss a newer one, so the
    // search is repeated and stored.
    if (!BindingWord::current(word, table.generation)) {
      word = bind(table, name);
      BindingWord::store(*binding, word);
    }
    // Without a subscript the group's first entry is the answer, and the copying below is skipped.
    if (!(word & BindingWord::kSubscripted)) {
      int group = BindingWord::group(word);
      if (group != kNotFound || !report) return group;
      return report_not_found(rt, {name, strnlen(name, kMaxArgText)});
    }
  }

  // Brackets are overwritten with zeros below, which must not happen in the caller's text.
  char copy[kMaxArgText + 1];
  std::size_t length = name ? strnlen(name, kMaxArgText) : 0;
  std::memcpy(copy, name ? name : "", length);
  copy[length] = 0;
  // The subscript's variable is looked up before the name itself, so its report comes first.
  int index = 0;
  if (char* bracket = std::strchr(copy, '[')) {
    *bracket = 0;
    char* subscript = bracket + 1;
    if (is_variable_name(subscript)) {
      if (char* close = std::strchr(subscript, ']')) *close = 0;
      index = static_cast<int16_t>(number_value(rt, lookup(rt, subscript, report)));
    } else {
      index = static_cast<int16_t>(decimal_value(subscript));
    }
  }
  std::string_view key(copy);
  int group = binding ? BindingWord::group(word) : find_group(table, key);
  // Subscripts run from 0 to count - 1. One outside that range is treated like an unknown name,
  // and reported without its subscript because the copy was cut at the bracket.
  if (group != kNotFound && index >= 0 && index < table.entries[group].count) return group + index;
  return report ? report_not_found(rt, key) : kNotFound;
}

}  // namespace

uint64_t new_table_generation() {
  static std::atomic<uint64_t> last{0};
  // The counter is shared by all tables and threads, so no two calls get the same number; the
  // first is 1. Only uniqueness matters, so relaxed order is enough.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

int lookup(const Runtime& rt, const char* name, bool report) {
  const StatementArgs& args = rt.args;
  // The name's address, not its spelling, is what is passed to find a field; with no bound field
  // the name is searched afresh.
  int k = args.bound_field_at(name);
  return resolve(rt, name, k >= 0 ? &args.bindings[k] : nullptr, report);
}

int lookup_field_searched(const Runtime& rt, int k) {
  const StatementArgs& args = rt.args;
  const char* name = args.field(k);
  // A missing field gets no binding, because bind reads the name without a null check while
  // resolve's unbound path accepts null.
  return resolve(rt, name, name && args.bindings ? &args.bindings[k] : nullptr, true);
}

}  // namespace course
