#include "engine/assets/ZipWriter.h"

#include "engine/assets/ArchiveError.h"
#include "engine/assets/ZipLimits.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace Lumek {

namespace {

// Every entry gets this modification time, so the same entries always give
// the same archive (2000-01-01, representable in zip's date format in every
// time zone).
constexpr std::time_t EntryTime = 946684800;

struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFreer>;

// For errors owned by libzip objects, which free their own texts.
[[noreturn]] void Fail(const std::string& what, zip_error_t* error)
{
    throw ArchiveError("Archive writer: " + what + " (" + zip_error_strerror(error) + ")");
}

// For errors of our own, whose text must be freed here.
[[noreturn]] void FailAndFree(const std::string& what, zip_error_t& error)
{
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ArchiveError("Archive writer: " + what + " (" + reason + ")");
}

// Gives up on an archive being written, keeping libzip's reason for the message.
[[noreturn]] void Abandon(zip_t* archive, const std::string& what)
{
    const std::string reason = zip_strerror(archive);
    zip_discard(archive);
    throw ArchiveError("Archive writer: " + what + " (" + reason + ")");
}

// Adds every entry to an archive written into `target`, then closes it so
// that `target` holds the finished archive.
void WriteEntries(zip_source_t* target, const auto& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive)
        FailAndFree("cannot start an archive", error);
    zip_error_fini(&error);
    // The archive now holds a reference to its target; keep one so the target
    // outlives the archive's close.
    zip_source_keep(target);
    for (const auto& entry : entries) {
        zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index =
            data ? zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (data)
                zip_source_free(data);
            Abandon(archive, "cannot add entry '" + entry.name + "'");
        }
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), EntryTime, 0) != 0)
            Abandon(archive, "cannot set up entry '" + entry.name + "'");
    }
    if (zip_close(archive) != 0)
        Abandon(archive, "cannot write the archive");
}

std::vector<std::uint8_t> ReadAll(zip_source_t* source)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
        Fail("cannot size the written archive", zip_source_error(source));
    std::vector<std::uint8_t> bytes(stat.size);
    if (zip_source_open(source) != 0)
        Fail("cannot read the written archive", zip_source_error(source));
    const zip_int64_t read = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
        Fail("cannot read the written archive", zip_source_error(source));
    return bytes;
}

} // namespace

void ZipWriter::Add(const std::string& name, std::span<const std::uint8_t> bytes)
{
    if (name.empty())
        throw ArchiveError("Archive writer: an entry needs a name");
    if (bytes.size() > MaxZipEntrySize)
        throw ArchiveError("Archive writer: entry '" + name + "' is larger than the " +
                           std::to_string(MaxZipEntrySize >> 20) + " MiB an entry may hold");
    if (std::any_of(_entries.begin(), _entries.end(), [&](const Entry& entry) { return entry.name == name; }))
        throw ArchiveError("Archive writer: entry '" + name + "' added twice");
    _entries.push_back({name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
}

std::vector<std::uint8_t> ZipWriter::Finish()
{
    // libzip writes nothing at all for an archive without entries.
    if (_entries.empty())
        throw ArchiveError("Archive writer: an archive needs at least one entry");
    zip_error_t error;
    zip_error_init(&error);
    Source target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target)
        FailAndFree("cannot make an in-memory archive", error);
    zip_error_fini(&error);
    WriteEntries(target.get(), _entries);
    return ReadAll(target.get());
}

} // namespace Lumek
