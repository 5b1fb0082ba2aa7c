// Files the tools write: whole or not at all. Each is written to a temporary file in its own
// folder, then renamed into place, so a full disk or a failed write keeps the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace authoring {

// The bytes in a new temporary file beside `path`; its name in `temporary`. False, with
// "PATH: reason" in `error` and nothing left behind, on any failure.
bool write_temporary(const std::string& path, std::string_view bytes, std::string& temporary,
                     std::string& error);
// Renames a temporary file of write_temporary into place; removes it when that fails.
bool commit_temporary(const std::string& temporary, const std::string& path, std::string& error);
// Both at once.
bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace authoring
