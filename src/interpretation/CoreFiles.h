// Core files (*.cor: a block head "CORE...", a position line, then layer
// lines of class, thickness, quality, mean and interval velocity) read into
// and written from the core table, and the velocity outputs of the cores:
// the layer-velocity table <name>.VLA and one 1D velocity file per core
// with the 2D model list <name>.2DM.
#pragma once
#include "interpretation/CoreTable.h"

#include <string>
#include <vector>

// Clears the table and reads the file; a line before the first block head
// ends the reading with "each layerblock must start with the identifier
// CORE plus any additional identification", the 501st block head with
// "max. number 500 of cores reached" (the cores read so far stay). With
// the setting "use xy-traceh.coord." the cores are placed by the trace
// headers of dataFile. False when the file could not be opened
// ("error during assignment of file <name>") or was refused.
bool ReadCoreFile(const std::string& coreFile, const std::string& dataFile);

// Every core with layers, in table order; false (and the message) when the
// file could not be written.
bool WriteCoreFile(const std::string& fileName);
// <project>/ASCII/<name>.VLA: per core its position and the interval
// velocity of the first layer of each class 1..100.
bool WriteCoreVelocityFileVla(const std::string& name);
// <project>/ROHDATA/<name>_<kkk>.VEL per core with layers and the list
// <name>.2DM; the names go into the 2D model list of VelocityFunctions.
bool WriteCoreVelocityModel2D(const std::string& name);

// True when any layer of the core has a class.
bool CoreHasLayerClasses(const TCoreRecord& core);

// All lines of the files in order, into a merge file of its own in the
// project folder (returned; empty with the message when it failed).
std::string MergeSelectedCoreFiles(const std::vector<std::string>& files);
