/*
 * Checks the reading and writing of Windows shortcut (.lnk) files: ParseShellLink turns bytes into
 * a ShellLink, SerializeShellLink turns one back into bytes, and ReadShellLink/WriteShellLink do
 * the same through the prefix's file system. Fixtures written by Wine are compared with their
 * stored lnkinfo listings. Links this code writes are read back, fed to the lnkinfo tool when it
 * is installed, cut at every length, and damaged field by field. Several tests patch header bytes
 * directly, such as the LinkFlags at 0x14, to reach the item list or ANSI strings without a
 * special writer.
 */
#include "common/shell/shelllink.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/rowname.h"

#include "common/base/text.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::readHostFile;
using test::writeHostFile;

fs::path lnkFixture(const std::string& name)
{
    // The shortcut fixtures lie in a "wine-lnk" folder beside the general fixture folder.
    return test::FixtureFolder().parent_path() / "wine-lnk" / name;
}

// "Name : value" lines of an lnkinfo listing (the first occurrence of each name),
// names and values trimmed.
std::map<std::string, std::string> lnkinfoFields(const std::string& listing)
{
    std::map<std::string, std::string> fields;
    for (const std::string& line : splitLines(listing)) {
        // Only the first colon splits, so a value such as "C:\x" keeps its own colons.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name(trim(line.substr(0, colon)));
        std::string value = line.substr(colon + 1);
        // Only the one space after the colon is dropped. The rest of the value is kept as it is.
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        // emplace does not overwrite an existing key, which is why the first occurrence of a name
        // wins.
        fields.emplace(name, value);
    }
    return fields;
}

// Every "Long name" of the shell items in an lnkinfo listing, in order.
std::vector<std::string> lnkinfoLongNames(const std::string& listing)
{
    std::vector<std::string> names;
    for (const std::string& line : splitLines(listing)) {
        const std::string_view text = trim(line);
        // rfind with position 0 tests only for the prefix, so "Long name" must start the trimmed
        // line.
        if (text.rfind("Long name", 0) == 0) {
            const size_t colon = text.find(':');
            names.emplace_back(trim(text.substr(colon + 1)));
        }
    }
    return names;
}

struct FixtureCase {
    const char* file;
    const char* target;
    const char* arguments;
    const char* workingFolder;
    const char* description;
    // Compared against the ShowCommand read from the file. The fixtures use 1, except 7 for the
    // unicode one.
    uint32_t showCommand;
};

const FixtureCase fixtureCases[] = {
    {"sample", "C:\\Program Files\\Sample App\\sample.exe", "--start /q", "C:\\Program Files\\Sample App",
     "Sample application", 1},
    {"missing-target", "C:\\Program Files\\Removed App\\removed.exe", "", "", "Removed application", 1},
    {"folder", "C:\\Program Files", "", "", "A folder", 1},
    {"document", "C:\\windows\\win.ini", "", "", "", 1},
    {"unicode", "C:\\Ünïcode Ordner\\prog.exe", "ä ö", "C:\\Ünïcode Ordner", "Ünïcode", 7},
};

class WineShortcut : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(WineShortcut, ReadsAsTheOutsideReaderListsIt)
{
    const FixtureCase& c = GetParam();
    const std::string bytes = readHostFile(lnkFixture(std::string(c.file) + ".lnk"));
    // An empty read means the fixture file is missing, which would make every later check
    // meaningless.
    ASSERT_FALSE(bytes.empty());
    const Result<ShellLink> link = ParseShellLink(bytes);
    ASSERT_TRUE(link.ok()) << link.error();
    EXPECT_EQ(link->target, c.target);
    EXPECT_EQ(link->arguments, c.arguments);
    EXPECT_EQ(link->workingFolder, c.workingFolder);
    EXPECT_EQ(link->description, c.description);
    EXPECT_EQ(link->showCommand, c.showCommand);
    // None of the Wine fixtures has an icon, so both icon fields must read as empty and zero.
    EXPECT_EQ(link->iconLocation, "");
    EXPECT_EQ(link->iconIndex, 0);

    // The same fields as the stored lnkinfo listing of the file.
    const auto fields = lnkinfoFields(readHostFile(lnkFixture(std::string(c.file) + ".lnkinfo.txt")));
    // Every fixture has a local path, so its absence means the listing does not match the fixture.
    ASSERT_TRUE(fields.count("Local path"));
    EXPECT_EQ(link->target, fields.at("Local path"));
    // A name missing from the listing stands for an empty field in the link.
    EXPECT_EQ(link->description, fields.count("Description") ? fields.at("Description") : "");
    EXPECT_EQ(link->workingFolder, fields.count("Working directory") ? fields.at("Working directory") : "");
    EXPECT_EQ(link->arguments, fields.count("Command line arguments") ? fields.at("Command line arguments") : "");
}

// With its LinkInfo set aside (ForceNoLinkInfo), a Wine shortcut's target comes
// from its ID list, whose item names Wine writes in the code page.
TEST_P(WineShortcut, TargetFromTheItemListAlone)
{
    const FixtureCase& c = GetParam();
    std::string bytes = readHostFile(lnkFixture(std::string(c.file) + ".lnk"));
    // The file must be longer than the 0x4C-byte header, since the flags byte at 0x15 is patched
    // next.
    ASSERT_GT(bytes.size(), 0x4Cu);
    // Bit 0 of byte 0x15 is LinkFlags bit 8. Setting it makes the reader ignore the LinkInfo, so
    // the target must be rebuilt from the ID list's item names.
    bytes[0x15] = static_cast<char>(bytes[0x15] | 0x01); // ForceNoLinkInfo
    const Result<ShellLink> link = ParseShellLink(bytes);
    ASSERT_TRUE(link.ok()) << link.error();
    EXPECT_EQ(link->target, c.target);
}

TEST_P(WineShortcut, EveryTruncationIsAFailure)
{
    const std::string bytes = readHostFile(lnkFixture(std::string(GetParam().file) + ".lnk"));
    // Lengths run from 0 to one less than the full size, so the parser must notice a short read at
    // every byte position.
    for (size_t length = 0; length < bytes.size(); ++length) {
        // A copy of exactly that length, so that a read past it is caught by the sanitizers.
        const std::unique_ptr<char[]> cut(new char[length + 1]);
        std::copy_n(bytes.data(), length, cut.get());
        EXPECT_FALSE(ParseShellLink(std::string_view(cut.get(), length)).ok()) << "length " << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WineShortcut, ::testing::ValuesIn(fixtureCases),
                         [](const auto& info) { return test::IdentifierOf(info.param.file); });

struct RoundTripCase {
    const char* label;
    // Brace-initialised in member order: target, arguments, working folder, description, icon
    // location, icon index, a further number, and the show command.
    ShellLink link;
};

const RoundTripCase roundTripCases[] = {
    {"Plain", {"C:\\Program Files\\App\\app.exe", "", "", "", "", 0, 0, 1}},
    {"EveryField",
     {"C:\\Program Files\\App\\app.exe", "/min --x \"a b\"", "C:\\Program Files\\App", "My app",
      "C:\\Program Files\\App\\app.ico", 3, 0x0641, 3}},
    {"NonAsciiPath", {"D:\\Ünïcode Ördner\\prog€.exe", "ä ö", "D:\\Ünïcode Ördner", "Ünïcode", "", 0, 0, 7}},
    {"OutsideTheCodePage", {"C:\\文字\\字.exe", "字", "C:\\文字", "文字", "C:\\文字\\i.ico", -5, 0, 1}},
    {"BeyondTheBasicPlane", {"C:\\😀\\😀.exe", "😀", "C:\\😀", "😀", "", 0, 0, 1}},
    {"DriveRoot", {"C:\\", "", "", "", "", 0, 0, 1}},
    {"Folder", {"C:\\users\\Public", "", "", "folder", "", 0, 0, 1}},
    {"NetworkPath", {"\\\\server\\share\\tool.exe", "-v", "", "", "", 0, 0, 1}},
    {"NoTarget", {"", "only arguments", "", "", "", 0, 0, 1}},
};

class ShortcutRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ShortcutRoundTrip, ReadsBackTheSame)
{
    const std::string bytes = SerializeShellLink(GetParam().link);
    const Result<ShellLink> back = ParseShellLink(bytes);
    ASSERT_TRUE(back.ok()) << back.error();
    // Every field must match, which needs ShellLink's equality to compare all of them.
    EXPECT_EQ(*back, GetParam().link);
}

TEST_P(ShortcutRoundTrip, EveryTruncationIsAFailure)
{
    const std::string bytes = SerializeShellLink(GetParam().link);
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::unique_ptr<char[]> cut(new char[length + 1]);
        std::copy_n(bytes.data(), length, cut.get());
        EXPECT_FALSE(ParseShellLink(std::string_view(cut.get(), length)).ok()) << "length " << length;
    }
}

// The ID list we write names the same path as the LinkInfo, long names included.
TEST_P(ShortcutRoundTrip, ItemListNamesTheTargetToo)
{
    const ShellLink& link = GetParam().link;
    std::string bytes = SerializeShellLink(link);
    // A target counts as a drive path when it has at least three characters and a colon second.
    // "C:\" is the shortest that passes.
    if (link.target.size() < 3 || link.target[1] != ':') {
        // No item list and no LinkInfo for a target that is no drive path.
        EXPECT_EQ(bytes[0x14] & 0x03, 0);
        return;
    }
    // As in the fixture test, the LinkInfo is hidden so the target must come from the items alone.
    bytes[0x15] = static_cast<char>(bytes[0x15] | 0x01); // ForceNoLinkInfo
    const Result<ShellLink> back = ParseShellLink(bytes);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->target, link.target);
}

std::string runLnkinfo(const fs::path& file, int& status)
{
    // Single quotes keep blanks in the path together for /bin/sh, and 2>&1 puts lnkinfo's errors
    // into the listing that an ASSERT prints.
    const std::string command = "lnkinfo '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    if (!pipe) {
        // -1 marks that the pipe could not be opened, distinct from lnkinfo's own exit status.
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer{};
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    // pclose waits for lnkinfo to exit and returns its wait status, which is 0 only after a clean
    // exit with code 0.
    status = ::pclose(pipe);
    return output;
}

bool haveLnkinfo()
{
    // The shell's "command -v" exits 0 only when lnkinfo is found on PATH.
    return std::system("command -v lnkinfo >/dev/null 2>&1") == 0;
}

// An outside reader (liblnk's lnkinfo) reads what we write the same way.
TEST_P(ShortcutRoundTrip, OutsideReaderReadsIt)
{
    if (!haveLnkinfo())
        GTEST_FAIL() << "lnkinfo (liblnk-utils) is not installed: scripts/install-deps.sh installs it";
    const ShellLink& link = GetParam().link;
    // Debian 12's lnkinfo decodes UTF-16 surrogate pairs into other characters.
    for (const std::string* text : {&link.target, &link.arguments, &link.description})
        for (const char c : *text)
            if (static_cast<unsigned char>(c) >= 0xF0)
                GTEST_SKIP() << "lnkinfo 20181227 misreads characters beyond the basic plane";
    test::TempPrefix prefix;
    const fs::path file = prefix.root() / "out.lnk";
    writeHostFile(file, SerializeShellLink(link));
    int status = 0;
    const std::string listing = runLnkinfo(file, status);
    ASSERT_EQ(status, 0) << listing;
    const auto fields = lnkinfoFields(listing);
    const auto field = [&fields](const char* name) { return fields.count(name) ? fields.at(name) : std::string(); };
    if (link.target.size() >= 3 && link.target[1] == ':') {
        EXPECT_EQ(field("Local path"), link.target);
        // Links written here are expected to give a fixed drive type.
        EXPECT_EQ(field("Drive type"), "Fixed (3)");
        // The item list: one long name per component of the path below the drive.
        std::vector<std::string> expected;
        // The "C:\" prefix is dropped and the rest is split at backslashes. "C:\Program
        // Files\App\app.exe" gives {"Program Files", "App", "app.exe"}, and "C:\" gives no names
        // at all.
        std::string rest = link.target.substr(3);
        for (size_t at = 0; !rest.empty();) {
            const size_t slash = rest.find('\\', at);
            expected.push_back(rest.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
            if (slash == std::string::npos)
                break;
            at = slash + 1;
        }
        EXPECT_EQ(lnkinfoLongNames(listing), expected);
    } else if (!link.target.empty()) {
        // Targets that are not drive paths, including the network path, are expected as lnkinfo's
        // relative path.
        EXPECT_EQ(field("Relative path"), link.target);
    }
    EXPECT_EQ(field("Description"), link.description);
    EXPECT_EQ(field("Working directory"), link.workingFolder);
    EXPECT_EQ(field("Command line arguments"), link.arguments);
    EXPECT_EQ(field("Icon location"), link.iconLocation);
    // decimal turns the index, such as -5, into the text lnkinfo prints.
    EXPECT_EQ(field("Icon index"), decimal(link.iconIndex));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortcutRoundTrip, ::testing::ValuesIn(roundTripCases),
                         test::RowName<RoundTripCase>);

TEST(ShellLink, LongTextsAreCutAtTheFormatsLimit)
{
    ShellLink link;
    link.target = "C:\\a.exe";
    link.arguments = std::string(70000, 'x');
    const Result<ShellLink> back = ParseShellLink(SerializeShellLink(link));
    ASSERT_TRUE(back.ok()) << back.error();
    // The character count of a string is 16 bits, so 70000 characters come back as 0xFFFF = 65535.
    EXPECT_EQ(back->arguments, std::string(0xFFFF, 'x'));
}

TEST(ShellLink, ShowCommandsOutsideTheThreeReadAsNormal)
{
    ShellLink link;
    link.target = "C:\\a.exe";
    link.showCommand = 5;
    const Result<ShellLink> back = ParseShellLink(SerializeShellLink(link));
    ASSERT_TRUE(back.ok());
    // Shown cases use 1, 3 and 7. The value 5 is written out and read back as Normal.
    EXPECT_EQ(back->showCommand, ShowCommand::Normal);
}

// A hand-made file with ANSI strings (no IsUnicode): the bytes are Windows-1252.
TEST(ShellLink, AnsiStringsAreWindows1252)
{
    // Serializing an empty ShellLink gives a header whose other fields the parser accepts.
    std::string bytes = SerializeShellLink(ShellLink{});
    // Header of a link without target, then: HasName | HasArguments, not Unicode.
    bytes.resize(0x4C);
    // This overwrites the whole first flags byte: HasName (0x04) and HasArguments (0x20) are set,
    // and IsUnicode (0x80) is left clear, so strings are one byte per character.
    bytes[0x14] = 0x04 | 0x20;
    const std::string name = "caf\xe9 \x80";
    // Each string is a two-byte little-endian count followed by its bytes. Here the count is 6,
    // then 0.
    bytes += std::string(1, char(name.size())) + '\0' + name;
    bytes += std::string("\x02\0/q", 4);
    // Four zero bytes end the extra data, so the file is complete.
    bytes += std::string(4, '\0');
    const Result<ShellLink> link = ParseShellLink(bytes);
    ASSERT_TRUE(link.ok()) << link.error();
    // In Windows-1252, 0xE9 reads as é and 0x80 as €, each written out as UTF-8.
    EXPECT_EQ(link->description, "café €");
    EXPECT_EQ(link->arguments, "/q");
}

// Writes a value as four little-endian bytes without bounds checks, so the caller must keep at + 3
// inside the string.
void setU32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Writes only the low 16 bits, little-endian.
void setU16(std::string& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Offsets in sample.lnk (written by Wine): ID list size at 0x4C, LinkInfo at 0x157.
constexpr size_t SampleLinkInfo = 0x157;

struct HostileCase {
    const char* label;
    void (*damage)(std::string&);
};

// Capture-free lambdas convert to the plain function pointer in HostileCase. Each damages one
// field of sample.lnk: the header, the ID list at 0x4C and its first item at 0x4E, LinkInfo fields
// at fixed offsets from 0x157, a string count, or the last four bytes of the extra data.
const HostileCase hostileCases[] = {
    {"WrongHeaderSize", [](std::string& b) { setU32(b, 0, 0x4D); }},
    {"WrongClassId", [](std::string& b) { b[4] = 0x02; }},
    {"ItemListLongerThanTheFile", [](std::string& b) { setU16(b, 0x4C, 0xFFFF); }},
    {"ItemOfSizeOne", [](std::string& b) { setU16(b, 0x4E, 1); }},
    {"ItemPastItsList", [](std::string& b) { setU16(b, 0x4E, 0x200); }},
    {"LinkInfoLongerThanTheFile", [](std::string& b) { setU32(b, SampleLinkInfo, 0x7FFFFFFF); }},
    {"LinkInfoTooShort", [](std::string& b) { setU32(b, SampleLinkInfo, 8); }},
    {"HeaderLongerThanLinkInfo", [](std::string& b) { setU32(b, SampleLinkInfo + 4, 0x1000); }},
    {"LocalPathOffsetOutside", [](std::string& b) { setU32(b, SampleLinkInfo + 0x10, 0xFFFFFFF0); }},
    {"SuffixOffsetOutside", [](std::string& b) { setU32(b, SampleLinkInfo + 0x18, 0x1000); }},
    {"LocalPathWithoutTerminator", [](std::string& b) { b[SampleLinkInfo + 0x53] = b[SampleLinkInfo + 0x54] = 'x'; }},
    {"TextLongerThanTheFile", [](std::string& b) { setU16(b, SampleLinkInfo + 0x55, 0xFFFF); }},
    {"ExtraBlockOfFiveBytes", [](std::string& b) { setU32(b, b.size() - 4, 5); }},
    {"ExtraBlockPastTheEnd", [](std::string& b) { setU32(b, b.size() - 4, 0x100); }},
};

class HostileShortcut : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileShortcut, IsAFailure)
{
    std::string bytes = readHostFile(lnkFixture("sample.lnk"));
    // The offsets in the table hold only for this exact fixture, so its size and a clean parse are
    // checked before the damage.
    ASSERT_EQ(bytes.size(), 554u);
    ASSERT_TRUE(ParseShellLink(bytes).ok());
    GetParam().damage(bytes);
    EXPECT_FALSE(ParseShellLink(bytes).ok());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileShortcut, ::testing::ValuesIn(hostileCases),
                         test::RowName<HostileCase>);

// A link with only a target and every other field at its default.
ShellLink linkTo(std::string target)
{
    ShellLink link;
    link.target = std::move(target);
    return link;
}

class ShellLinkFiles : public ::testing::Test {
protected:
    test::TempPrefix prefix;
    const FileSystem& fileSystem() { return prefix.env().fileSystem(); }
};

TEST_F(ShellLinkFiles, WritesAtomicallyAndReadsBack)
{
    prefix.makeFolder("C:\\users\\Public\\Desktop");
    ShellLink link;
    link.target = "C:\\Program Files\\App\\app.exe";
    link.arguments = "-x";
    const Result<void> written = WriteShellLink(fileSystem(), "C:\\users\\Public\\Desktop\\App.lnk", link);
    ASSERT_TRUE(written.ok()) << written.error();
    // The path is read back in other letter case, so ReadShellLink must find the file the way
    // Windows would.
    const Result<ShellLink> back = ReadShellLink(fileSystem(), "c:\\USERS\\public\\desktop\\app.LNK");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, link);

    // Written again over the old one: replaced, no temporary file left.
    link.arguments = "-y";
    ASSERT_TRUE(WriteShellLink(fileSystem(), "C:\\users\\Public\\Desktop\\App.lnk", link).ok());
    EXPECT_EQ(ReadShellLink(fileSystem(), "C:\\users\\Public\\Desktop\\App.lnk")->arguments, "-y");
    size_t entries = 0;
    // Exactly one entry means the rewrite replaced App.lnk and left no second file behind.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(prefix.host("C:\\users\\Public\\Desktop")))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(ShellLinkFiles, ALinkIsNeitherReadNorWrittenThrough)
{
    prefix.makeFolder("C:\\links");
    const fs::path real = prefix.writeFile("C:\\real.lnk", SerializeShellLink(linkTo("C:\\a.exe")));
    // A host symlink inside the prefix points to the real shortcut.
    fs::create_symlink(real, prefix.host("C:\\links") / "link.lnk");
    EXPECT_FALSE(ReadShellLink(fileSystem(), "C:\\links\\link.lnk").ok());
    EXPECT_FALSE(WriteShellLink(fileSystem(), "C:\\links\\link.lnk", linkTo("C:\\b.exe")).ok());
    // The real file still names C:\a.exe, which shows the failed write did not go through the
    // symlink.
    EXPECT_EQ(ParseShellLink(readHostFile(real))->target, "C:\\a.exe");
}

TEST_F(ShellLinkFiles, MissingFolderOrFileIsAFailure)
{
    EXPECT_FALSE(ReadShellLink(fileSystem(), "C:\\nothing.lnk").ok());
    EXPECT_FALSE(WriteShellLink(fileSystem(), "C:\\no folder\\x.lnk", linkTo("C:\\a.exe")).ok());
    // This prefix was given no Q: drive, so writing there must fail.
    EXPECT_FALSE(WriteShellLink(fileSystem(), "Q:\\x.lnk", linkTo("C:\\a.exe")).ok());
    prefix.makeFolder("C:\\folder.lnk");
    // A folder with a .lnk name is not a shortcut and must not read as one.
    EXPECT_FALSE(ReadShellLink(fileSystem(), "C:\\folder.lnk").ok());
}

// A link that holds only a relative path names a place next to itself.
TEST_F(ShellLinkFiles, RelativeTargetIsResolvedAgainstTheShortcutsFolder)
{
    prefix.writeFile("C:\\tools\\rel.lnk", SerializeShellLink(linkTo(".\\bin\\tool.exe")));
    const Result<ShellLink> link = ReadShellLink(fileSystem(), "C:\\tools\\rel.lnk");
    ASSERT_TRUE(link.ok()) << link.error();
    // ".\bin\tool.exe" written in C:\tools reads back as C:\tools\bin\tool.exe.
    EXPECT_EQ(link->target, "C:\\tools\\bin\\tool.exe");
}

} // namespace
} // namespace tw
