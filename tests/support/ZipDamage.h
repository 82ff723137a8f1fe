#pragma once
// Zip archives damaged in one place, for tests of what reads them: the
// archive still opens, and its first entry fails when it is read.
#include "TestBytes.h"

namespace Lumek::Testing {

// The first entry declares far more bytes than the archive could hold.
Bytes WithHugeDeclaredEntry(Bytes archive);
// The first entry's CRC-32 is wrong, in its local and its central header.
Bytes WithWrongChecksum(Bytes archive);
// The first entry's deflated data starts with bytes no inflater accepts.
Bytes WithBadDeflateData(Bytes archive);

}  // namespace Lumek::Testing
