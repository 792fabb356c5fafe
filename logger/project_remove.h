#pragma once
// Removing a finished project or recording from a VEDRA drive with all its files.
// Files whose names the program does not own (links, names leading elsewhere), files the
// system would not delete and names that could not be looked at stay on the drive and
// are reported back.

#include <string>
#include <vector>

#include "logger/drive.h"

namespace logger {

/// A name a removal could not take off the drive, and why.
struct Leftover {
  std::string name;
  Removal why = Removal::kLeftAlone;
};

/// Deletes recording R's header, activity, data and temporary files. Data files are
/// taken i = 0, 1, … as long as the name is there; the first that is missing, or that
/// could not be looked at, ends the extension's files.
void RemoveRecording(const Drive& drive, const std::string& recording, std::vector<Leftover>* left);
/// Deletes project P's file, its counter and its text files P_i.txt (numbered as a
/// recording's data files), and "logconf.cfg" when that names P.
void RemoveProject(const Drive& drive, const std::string& project, std::vector<Leftover>* left);

}  // namespace logger
