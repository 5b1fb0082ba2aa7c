# The functions Asyncify leaves as they are (ASYNCIFY_REMOVE): those that can never be on the
# stack while the program sleeps. The program sleeps only in Machine::sleep_until, reached from
# its waits (a key, a tone, a delay, the classic pace of the video); Asyncify by itself
# instruments every function that makes an indirect call or a call that may throw (an invoke_),
# and all their callers, because any of those calls might reach the sleep. A function belongs
# here only when nothing it can call, directly or through a pointer, a virtual function, a
# std::function or a throwing call, waits; one listed wrongly corrupts the program's stack when a
# sleep happens under it. Patterns take '*' for any text; their brackets must pair up.
set(COURSE_ASYNCIFY_REMOVE
  # Libraries that know no machine: they draw, convert and write from the values they are given.
  "render::*"
  "cp437_utf8::*"
  "posix_files::*"
  "authoring::*"
  # Speech text is built from a copy of the screen; it tells the page through on_utterance
  # (which appends to a string) and speaks with no engine on the page.
  "host::speech::*"
  "std::__2::function<bool (host::speech::*)>::operator()(host::speech::*) const"
  "std::__2::__wrap_iter<host::speech::*> std::__2::find_if<*>(*)"
  # Run-time type checks and the matching of thrown exceptions: calls only type_info's own
  # virtual functions; the terminate handler is never set.
  "__cxxabiv1::*"
  "__dynamic_cast"
  "__cxa_can_catch"
  "std::terminate()"
  # Allocation: its only indirect call is the new handler, which is never set.
  "operator new(unsigned long)"
  "operator new(unsigned long, std::nothrow_t const&)"
  # The C library's streams and formatting: their indirect calls are the FILE's own read, write,
  # seek and close, which are the C library's (no stream of the program's own is made).
  "__ftello_unlocked"
  "__toread"
  "__towrite"
  "__uflow"
  "__fseeko_unlocked"
  "fread"
  "fclose"
  "fflush"
  "out"
  "pad"
  "pop_arg"
  "printf_core"
  "__vfprintf_internal"
  # The C++ library's errors (its own error categories only), strings, containers, smart
  # pointers, file system and locks: they call allocation and the special members, comparisons
  # and hashes of the values they hold, none of which waits (no destructor of the program
  # waits). std::function's call and the lambdas it holds are not listed: tasks, hooks and
  # statements run through them. Copying, swapping and destroying a std::function only copies
  # and destroys what it holds.
  "std::__2::error_category::*"
  "std::__2::system_error::*"
  "std::__2::function<void ()>::function(std::__2::function<void ()> const&)"
  "std::__2::function<void ()>::swap(std::__2::function<void ()>&)"
  "std::__2::__function::__value_func<void (pc::WaitKind)>::~__value_func()"
  "std::__2::__libcpp_*"
  "std::__2::basic_string*"
  "std::__2::vector<*>*"
  "std::__2::__vector_base*"
  "std::__2::__split_buffer*"
  "std::__2::allocator*"
  "std::__2::__allocator*"
  "std::__2::__throw_*"
  "std::__2::__tree*"
  "std::__2::map<*>*"
  "std::__2::set<*>*"
  "std::__2::__hash_table*"
  "std::__2::unordered_map<*>*"
  "std::__2::pair<*>*"
  "std::__2::__compressed_pair*"
  "std::__2::unique_ptr<*>*"
  "std::__2::shared_ptr<*>*"
  "std::__2::__shared_*"
  "std::__2::deque<*>*"
  "std::__2::__deque_base*"
  "std::__2::to_string*"
  "std::__2::__fs::*"
  "std::__2::lock_guard*"
  "std::__2::mutex*"
  "std::exception*"
  "std::logic_error*"
  "std::runtime_error*"
  "std::out_of_range*"
  "std::length_error*"
  "std::invalid_argument*"
  "std::overflow_error*"
  "std::bad_alloc*"
  # The PC's services that return without waiting: word scanning with character tests, opening
  # a file or a device, the program loader (none on the page), the trace line, the tone's
  # request and the display's change told to the host, and the start of a wait (the host is told
  # before the machine sleeps).
  "pc::shell::next_word(*)"
  "pc::shell::skip(*)"
  "pc::Drives::open(*) const"
  "pc::Machine::load_program(*) const"
  "pc::Machine::trace(*)"
  "pc::Machine::request_tone(unsigned int, unsigned int)"
  "pc::Machine::wait_begin(pc::WaitKind)"
  "pc::Video::changed()"
  # The page's host, told of a change, a tone, a notice or a wait: it copies the screen, speaks,
  # types a key and calls the page's JavaScript, and returns.
  "host::web::WebHost::display_changed()"
  "host::web::WebHost::tone(unsigned int, unsigned int)"
  "host::web::WebHost::waiting(pc::WaitKind)"
  "host::web::WebHost::notice(pc::Notice const&)")
# Binaryen merges like functions of the C++ library into one under the first one's name: those
# of the strings, containers and pointers above (not of std::function) are left as they are too.
set(merged "")
foreach(pattern IN LISTS COURSE_ASYNCIFY_REMOVE)
  if(pattern MATCHES "^std::" AND NOT pattern MATCHES "function")
    list(APPEND merged "byn$mgfn-shared$${pattern}")
  endif()
endforeach()
list(APPEND COURSE_ASYNCIFY_REMOVE ${merged})
