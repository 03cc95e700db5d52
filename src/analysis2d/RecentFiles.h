// The recently opened primary lines of the 2D window's File menu (the
// settings' "old files", Settings.DataAnalysis.RecentFiles, newest first)
// and the project a recent file belongs to.
#pragma once
#include <string>
#include <vector>

// Puts file at the top of the list (outside the compact layout), keeping
// the order of the others; the exact name is compared. The File menu is
// rebuilt afterwards.
void OldFileAct(const std::string& Datei);
// The captions of the recent-file entries: "&" + i + " " + file for the
// entries that are not empty.
std::vector<std::string> RecentFileMenuCaptions();
// The path of a recent-file entry from its caption ("&1 /path").
std::string RecentFileOfCaption(const std::string& caption);
// Opens a recent file (LoadDataClick with a recent-file entry).
void OldFilesClick(const std::string& caption);

// The project directory of a profile: the parent of its folder when the
// file lies in a folder named ROHDATA or PROCDATA (any case), else the
// file's own folder.
std::string ProjectDirectoryOfProfile(const std::string& dataFile);
