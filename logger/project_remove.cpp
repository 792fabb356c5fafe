/*
 * Deletes the files that share a project's or recording's stem, building each name from the stem
 * and a fixed ending. A refused deletion is noted in the caller's list and the removal carries on.
 */
#include "logger/project_remove.h"

#include "logger/project_status.h"

namespace logger {
namespace {

/// Deletes `name`; true when it existed (deleted or left alone).
bool Delete(const Drive& drive, const std::string& name, std::vector<std::string>* left) {
  const int rc = drive.Remove(name);
  if (rc < 0) left->push_back(name);
  return rc != 0;
}

void DeleteNumbered(const Drive& drive, const std::string& stem, const char* ext,
                    std::vector<std::string>* left) {
  // A refused file counts as present, so the numbering goes on past it: with _0 refused and _1
  // deleted, the loop ends at a missing _2.
  for (int i = 0; Delete(drive, stem + "_" + std::to_string(i) + ext, left); ++i) {
  }
}

}  // namespace

void RemoveRecording(const Drive& drive, const std::string& r, std::vector<std::string>* left) {
  Delete(drive, r + ".hdr", left);
  Delete(drive, r + ".act", left);
  for (const char* ext : {".pqr", ".pqw", ".pqf", ".ev", ".evn", ".evf", ".dip", ".swl"})
    DeleteNumbered(drive, r, ext, left);
  for (const char* infix : {"en", "flk", "harm", "io", "unb"}) Delete(drive, r + infix + ".tmp", left);
}

void RemoveProject(const Drive& drive, const std::string& p, std::vector<std::string>* left) {
  // With no active name to read, the comparison is false and the script stays.
  if (ActiveProject(drive) == p) Delete(drive, kLogconfName, left);
  Delete(drive, p + ".tml", left);
  Delete(drive, p + "counter.bin", left);
  DeleteNumbered(drive, p, ".txt", left);
}

}  // namespace logger
