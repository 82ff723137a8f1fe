// The suite replays findings through the fuzz targets' own entry functions.
// Outside the fuzz build nothing else compiles them, so they are built here.
#include "fuzz/FuzzEntries.cpp"
#include "fuzz/FuzzWorkspace.cpp"
#include "apps/lumek-avatar/ScriptLine.cpp"
