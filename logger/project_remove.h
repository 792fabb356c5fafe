#pragma once
// Removing a finished project or recording from a VEDRA drive with all its files.
// Files whose names the program does not own (links, names leading elsewhere) are
// left on the drive and reported back.

#include <string>
#include <vector>

#include "logger/drive.h"

namespace logger {

/// Deletes recording R's header, activity, data and temporary files. Data files are
/// taken i = 0, 1, … up to the first number that is missing.
void RemoveRecording(const Drive& drive, const std::string& recording, std::vector<std::string>* left);
/// Deletes project P's file, its counter and its text files P_i.txt, and "logconf.cfg"
/// when that names P.
void RemoveProject(const Drive& drive, const std::string& project, std::vector<std::string>* left);

}  // namespace logger
