/*
 * Checks that a decryption key given to the module shows up neither in its log nor in its host
 * calls. One test feeds texts straight to the redaction function; the other sends commands through
 * a whole host and searches everything the fixture recorded.
 */
#include <gtest/gtest.h>

#include "bridge/AppLinks.h"
#include "bridge/BridgeFixture.h"
#include "engine/core/Log.h"

namespace LumekAvatar::Testing {
namespace {

TEST(KeyRedaction, TheKeysValueIsEmptiedWhateverTheTextLooksLike) {
    const struct {
        const char* document;
        const char* redacted;
    } cases[] = {
        {R"({"path":"p","decryptionKey":"0123456789abcdef"})", R"({"path":"p","decryptionKey":""})"},
        {R"({"decryptionKey" : "ab\"cd\\", "skin":"1"})", R"({"decryptionKey" : "", "skin":"1"})"},
        {R"({"decryption\u004bey":"secret-key-value"})", R"({"decryption\u004bey":""})"},
        {R"({"decryptionKey":12345678,"x":1})", R"({"decryptionKey":"","x":1})"},
        {R"({"decryptionKey":"unterminated-secret)", R"({"decryptionKey":"")"},
        {R"({"a":{"decryptionKey":"nested-secret"}})", R"({"a":{"decryptionKey":""}})"},
        {R"({"face":"decryptionKey","decryptionKey":"k2k2k2k2k2k2k2k2"})", R"({"face":"decryptionKey","decryptionKey":""})"},
        {"not json at all", "not json at all"},
    };
    for (const auto& c : cases) EXPECT_EQ(AppLinks::RedactKey(c.document), c.redacted) << c.document;
}

TEST_F(BridgeTest, NoLogLineCarriesTheKeyEvenWithEveryLevelShown) {
    const std::string key = "Kq7!x9ZpLm2#Vt4w";
    host->Command("Initiate", InitiateDocument("Host", ",\"decryptionKey\":\"" + key + "\""));
    Lumek::Log::SetFilter(Lumek::LogType::Log);  // show the information lines too
    host->Command("Initiate", InitiateDocument("Host", ",\"decryptionKey\":\"" + key + "\""));
    host->Command("ExportAvatar", "{\"decryptionKey\":\"" + key + "\",\"properties\":[");  // malformed
    host->Command("ExportAvatar", "{\"decryptionKey\":\"" + key + "\",\"properties\":[]}");
    Frames(20);
    // Proves that information lines were captured; without them the search below could pass on an
    // empty log.
    EXPECT_TRUE(LogHas(Lumek::LogType::Log, "Initiate:\n"));
    for (const auto& entry : log->Entries()) EXPECT_EQ(entry.message.find(key), std::string::npos) << entry.message;
    for (const auto& call : calls) EXPECT_EQ(call.argument.value_or("").find(key), std::string::npos);
}

}  // namespace
}  // namespace LumekAvatar::Testing
