/*
 * Opens a zip archive held in memory and reads its entries through libzip. Open takes over the
 * bytes, opens them read-only and builds an index from entry name to position, which Has and Read
 * use afterwards. Read checks the declared sizes before it allocates, then reads exactly that
 * much, tests for the end of the data and closes the entry, with an ArchiveError at whichever step
 * fails.
 */
#include "engine/assets/ZipArchive.h"

#include "engine/assets/ArchiveError.h"
#include "engine/assets/ZipLimits.h"

#include <zip.h>

namespace Lumek {

namespace {

// Closes the entry when Read leaves by an exception; the close result is dropped here, so the
// normal path closes by hand.
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string Quoted(const std::string& name)
{
    return "'" + name + "'";
}

[[noreturn]] void FailEntry(const std::string& name, const std::string& what)
{
    throw ArchiveError("Archive entry " + Quoted(name) + ": " + what);
}

// Checks the sizes the archive declares for an entry before anything is
// allocated for it.
void CheckDeclaredSize(const std::string& name, const zip_stat_t& stat, std::size_t archiveSize)
{
    // libzip marks in valid which fields it filled in; without these two bits the sizes compared
    // below would mean nothing.
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0)
        FailEntry(name, "the archive gives no size for it");
    if (stat.comp_size > archiveSize)
        FailEntry(name, "declares " + std::to_string(stat.comp_size) + " compressed bytes, more than the whole archive");
    if (stat.size > MaxZipEntrySize)
        FailEntry(name, "declares " + std::to_string(stat.size) + " bytes, more than the " +
                            std::to_string(MaxZipEntrySize >> 20) + " MiB an entry may hold");
    // comp_size is now bounded by the archive's length, so the product cannot overflow.
    if (stat.size > stat.comp_size * MaxZipExpansionRatio + ZipExpansionAllowance)
        FailEntry(name, "declares " + std::to_string(stat.size) + " bytes from " + std::to_string(stat.comp_size) +
                            " compressed bytes, more than compressed data can expand to");
}

} // namespace

ZipArchive::ZipArchive(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)) {}

ZipArchive::~ZipArchive()
{
    // Read-only: discard frees the archive without writing anything back.
    if (_zip)
        zip_discard(_zip);
}

std::unique_ptr<ZipArchive> ZipArchive::Open(std::vector<std::uint8_t> bytes)
{
    if (bytes.empty())
        throw ArchiveError("Archive: no data");
    // The bytes move into the archive first because the libzip source made below points into
    // _bytes without copying; they have to stay in place until the destructor has discarded the
    // zip. Holding the archive in a unique_ptr frees it if a later check throws.
    std::unique_ptr<ZipArchive> archive(new ZipArchive(std::move(bytes)));

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive->_bytes.data(), archive->_bytes.size(), 0, &error);
    if (source)
        archive->_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive->_zip) {
        // The text belongs to the error object, so it is copied before that is released.
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        // Only a successful open hands the source over to the zip; after a failed one it still has
        // to be freed here.
        if (source)
            zip_source_free(source);
        throw ArchiveError("Archive: cannot open (" + reason + ")");
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive->_zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(archive->_zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        if (!name)
            throw ArchiveError("Archive: entry " + std::to_string(index) + " has no readable name (" +
                               zip_strerror(archive->_zip) + ")");
        // Entries are looked up by name alone, so a second one of the same name would be
        // unreachable; emplace reports it by returning false.
        if (!archive->_indices.emplace(name, static_cast<zip_uint64_t>(index)).second)
            FailEntry(name, "the archive holds two entries of this name");
        archive->_names.emplace_back(name);
    }
    return archive;
}

std::vector<std::string> ZipArchive::EntryNames() const
{
    return _names;
}

bool ZipArchive::Has(const std::string& name) const
{
    return _indices.count(name) != 0;
}

std::vector<std::uint8_t> ZipArchive::Read(const std::string& name) const
{
    const auto found = _indices.find(name);
    if (found == _indices.end())
        FailEntry(name, "not in the archive");
    const zip_uint64_t index = found->second;

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(_zip, index, 0, &stat) != 0)
        FailEntry(name, std::string("cannot be examined (") + zip_strerror(_zip) + ")");
    // Has to stand before the allocation of stat.size bytes further down, as that number comes
    // from the archive itself.
    CheckDeclaredSize(name, stat, _bytes.size());

    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(_zip, index, 0));
    if (!file)
        FailEntry(name, std::string("cannot be opened (") + zip_strerror(_zip) + ")");
    std::vector<std::uint8_t> bytes(stat.size);
    // One call may deliver less than asked for, so reading goes on until the declared size is
    // reached. Of 10 declared bytes a first read may bring 6 and a second 4; a read of 0 after the
    // first 6 is reported as a short entry.
    for (std::uint64_t done = 0; done < stat.size;) {
        const zip_int64_t read = zip_fread(file.get(), bytes.data() + done, stat.size - done);
        if (read < 0)
            FailEntry(name, std::string("corrupt data (") + zip_file_strerror(file.get()) + ")");
        if (read == 0)
            FailEntry(name, "ends after " + std::to_string(done) + " of its declared " + std::to_string(stat.size) +
                                " bytes");
        done += static_cast<std::uint64_t>(read);
    }
    // Reading on to the end is what makes libzip compare the checksum.
    std::uint8_t extra = 0;
    const zip_int64_t rest = zip_fread(file.get(), &extra, 1);
    if (rest < 0)
        FailEntry(name, std::string("corrupt data (") + zip_file_strerror(file.get()) + ")");
    // A byte beyond the declared size means the declaration was wrong. An entry declared as 0
    // bytes skips the loop above but is still tested here.
    if (rest > 0)
        FailEntry(name, "holds more than its declared " + std::to_string(stat.size) + " bytes");
    // Releasing the pointer keeps FileCloser from closing the file a second time. The close
    // returns its error as a plain code, which is wrapped in a zip_error_t to get a text for it.
    if (const int closed = zip_fclose(file.release()); closed != 0) {
        zip_error_t error;
        zip_error_init_with_code(&error, closed);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        FailEntry(name, "corrupt data (" + reason + ")");
    }
    return bytes;
}

} // namespace Lumek
