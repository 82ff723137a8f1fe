#pragma once
#include <map>
#include <string>

#include "content/FileSet.h"

namespace LumekFuzz {

// The seed corpora of the fuzz targets: small valid inputs of every kind of
// content each target reads, made with the sample content builders. File
// names say what a seed is; libFuzzer reads only the bytes.
using SeedCorpus = Lumek::Content::FileSet;

// By target name (see Targets()).
std::map<std::string, SeedCorpus> SeedCorpora();

SeedCorpus BridgeDocumentSeeds();
SeedCorpus DescriptorSeeds();
SeedCorpus CipherSeeds();
SeedCorpus CliLineSeeds();
SeedCorpus ArchiveSeeds();
SeedCorpus PictureSeeds();

}  // namespace LumekFuzz
