// Files written whole, and files found damaged.
//
// A file written whole (settings, plans, Today items, bookmark lists,
// exports, the registry hive) goes to a temporary file beside it, is flushed
// to the disk and renamed over the old one, and the folder is flushed too.
// A full disk, a size limit or any write error leaves the old file exactly
// as it was and removes the temporary.
//
// A file that cannot be read is never overwritten: it is renamed
// "<name>.damaged-<date-time>" in its folder first, so the user can still
// find every byte of it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace plat {

// Host paths. `mode` is used when the target does not exist yet; an
// existing target keeps its mode. On failure `error` (when given) gets the
// system's message.
bool SaveHostFileWhole(const std::string& hostPath, std::string_view bytes, mode_t mode = 0644,
                       std::u16string* error = nullptr);
// Renames the file to "<path>.damaged-YYYYMMDD-HHMMSS" (with "-N" added when
// that name is taken); the new host path, or empty when it could not be
// moved.
std::string KeepHostFileAside(const std::string& hostPath);
// Removes "<path>.tmp-PID" files whose writer process is gone (a writer
// killed in the middle of a save leaves one).
int ClearStaleSaveTemps(const std::string& hostPath);

// The same on device paths. KeepFileAside returns the device path of the
// copy, or empty.
bool SaveFileWhole(std::u16string_view devicePath, std::string_view bytes, std::u16string* error = nullptr);
std::u16string KeepFileAside(std::u16string_view devicePath);

// Where a failed save stopped: the temporary could not be created (the
// folder is missing or closed, the name is a folder), or it was created
// but not every byte reached the disk.
enum class SaveOutcome { Saved, NotCreated, NotWritten };
SaveOutcome SaveFileWholeOutcome(std::u16string_view devicePath, std::string_view bytes);

// A file already written beside its target (a finished download) replaces
// the target whole: flushed to the disk, then renamed over it. On failure
// the old target is untouched and `from` stays.
bool MoveFileWhole(std::u16string_view from, std::u16string_view to);

}  // namespace plat
