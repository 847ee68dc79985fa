#pragma once
// The fingerprint of the content the program loads, which a session file
// carries so that a replay runs on the same content: FNV-1a (64 bits) over
// the files of platform/content_list.h, in the list's order, each as its path
// the way the list names it (with '/', a terminating zero byte), its size as
// 8 little-endian bytes and its bytes. Nothing else in the folder counts, so
// the source tree, an installed tree, the Windows zip and the page's
// preloaded data agree whenever they hold the same bytes in those files.
#include <cstdint>
#include <filesystem>

namespace content_files {

// The content under root, the folder that holds Content/ (empty: the working
// directory). A file that cannot be read counts with the size ~0 and no bytes.
std::uint64_t fingerprintIn(const std::filesystem::path& root);

// The same for the content this process loads (content_files::resolve).
std::uint64_t fingerprint();

} // namespace content_files
