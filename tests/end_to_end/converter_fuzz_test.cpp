// Mutated copies of every fixture through the whole program, with a fixed
// seed: flipped bits, random bytes, numbers replaced by NaN, infinities and
// huge values (as text or as float bits), cuts and repeated pieces. Then a
// structure-aware pass over the text formats (glTF's JSON, Collada's XML,
// ASCII FBX, BVH, OBJ, DirectX text), whose fields are changed by their
// type rather than their bytes: counts, offsets, strides and indices made
// other integers, numbers made extreme values, names and references
// swapped, array elements and lines repeated or dropped, and the floats of
// glTF's embedded buffers made NaN, negative or huge, so that the mutants
// stay readable and reach deep into the reader and the converter.
// Whatever a mutant holds, the program never crashes, never runs past its
// time limit, and either writes a file with triangles, whose every float is
// a finite number and every normal of unit length, or says why not in its
// usual words; it leaves no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/ms3d_file_reader.h"
#include "support/test_support.h"
#include "tools/export_command.h"

namespace {

struct FuzzFixture {
    const char* path; // in the shared models, or with ours in tests/data
    bool ours;
};

const FuzzFixture kFixtures[] = {
    {"gltf/BoxTextured.glb", false},
    {"gltf/simple_skin.gltf", false},
    {"gltf/quad_skin.glb", false},
    {"fbx/spider.fbx", false},
    {"fbx/animation_with_skeleton.fbx", false},
    {"x/anim_test.x", false},
    {"x/Testwuson.X", false},
    {"b3d/WusonBlitz.b3d", false},
    {"md5/SimpleCube.md5mesh", false},
    {"walk.bvh", true},
    {"animated_root.gltf", true},
    {"pivot_takes.fbx", true},
    {"pre_rotation_takes.fbx", true},
    {"same_named_bones.gltf", true},
};

// Three hundred of each: the whole run stays within about three minutes
// under the sanitizers on two cores.
const int kMutantsPerFixture = 300;
const char kReadTimeout[] = "20"; // seconds
// A run may take its read's time and then the planning and export.
const double kRunLimitSeconds = 60;

std::string FixturePath(const FuzzFixture& fixture) {
    return std::string(fixture.ours ? MS3D_TEST_DATA_DIR : MS3D_MODELS_DIR) + "/" + fixture.path;
}

bool LooksLikeText(const std::vector<std::uint8_t>& bytes) {
    const std::size_t sample = std::min<std::size_t>(bytes.size(), 4096);
    std::size_t printable = 0;
    for (std::size_t i = 0; i < sample; ++i)
        printable += (bytes[i] >= 0x20 && bytes[i] < 0x7f) || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\t';
    return sample > 0 && printable * 100 >= sample * 95;
}

bool StartsNumber(const std::vector<std::uint8_t>& b, std::size_t i) {
    return (b[i] >= '0' && b[i] <= '9') ||
           ((b[i] == '-' || b[i] == '.') && i + 1 < b.size() && b[i + 1] >= '0' && b[i + 1] <= '9');
}

// One number of a text file, from at or after a random place, replaced by
// a value no model should hold.
void ReplaceNumber(std::vector<std::uint8_t>& bytes, std::mt19937& random) {
    static const char* const kValues[] = {"nan",   "inf", "-inf",  "1e38",        "3.5e38", "-1e30",
                                          "1e300", "0",   "1e-40", "99999999999", "-0",     "NaN"};
    std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
    while (at < bytes.size() && !StartsNumber(bytes, at))
        ++at;
    if (at >= bytes.size())
        return;
    std::size_t end = at + 1;
    while (end < bytes.size() && (std::isdigit(bytes[end]) || std::strchr(".eE+-", bytes[end])))
        ++end;
    const std::string value = kValues[std::uniform_int_distribution<int>(0, 11)(random)];
    bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(end));
    bytes.insert(bytes.begin() + static_cast<long>(at), value.begin(), value.end());
}

// Four aligned bytes of a binary file made a float no model should hold.
void WriteFloatBits(std::vector<std::uint8_t>& bytes, std::mt19937& random) {
    static const std::uint32_t kBits[] = {0x7fc00000u, 0x7f800000u, 0xff800000u, 0x7f7fffffu, 0x00000001u, 0x70000000u};
    if (bytes.size() < 4)
        return;
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() / 4 - 1)(random) * 4;
    const std::uint32_t bits = kBits[std::uniform_int_distribution<int>(0, 5)(random)];
    std::memcpy(&bytes[at], &bits, 4);
}

// Half the mutants only hold values no model should (they mostly stay
// readable, and reach planning and the export); the others are broken in
// their structure as well.
std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> bytes, bool text, std::mt19937& random) {
    const bool valuesOnly = random() % 2 == 0;
    const int steps = std::uniform_int_distribution<int>(1, valuesOnly ? 4 : 2)(random);
    for (int step = 0; step < steps && !bytes.empty(); ++step) {
        std::uniform_int_distribution<std::size_t> place(0, bytes.size() - 1);
        switch (valuesOnly ? 0 : std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0: // values no model should hold
            if (text)
                ReplaceNumber(bytes, random);
            else
                WriteFloatBits(bytes, random);
            break;
        case 1: // flipped bits
            for (int n = std::uniform_int_distribution<int>(1, 8)(random); n > 0; --n)
                bytes[place(random)] ^=
                    static_cast<std::uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(random));
            break;
        case 2: // random bytes
            for (int n = std::uniform_int_distribution<int>(1, 16)(random); n > 0; --n)
                bytes[place(random)] = static_cast<std::uint8_t>(random());
            break;
        case 3: // cut short
            bytes.resize(place(random));
            break;
        default: { // a piece repeated
            const std::size_t from = place(random);
            const std::size_t length = std::min<std::size_t>(bytes.size() - from, 1 + random() % 256);
            const std::vector<std::uint8_t> piece(bytes.begin() + static_cast<long>(from),
                                                  bytes.begin() + static_cast<long>(from + length));
            bytes.insert(bytes.begin() + static_cast<long>(place(random)), piece.begin(), piece.end());
        }
        }
    }
    return bytes;
}

// ---- The structure-aware pass ----------------------------------------

enum class Syntax { Json, Xml, Text };

struct StructuredFixture {
    const char* path; // in the shared models, or with ours in tests/data
    bool ours;
    Syntax syntax;
};

const StructuredFixture kStructuredFixtures[] = {
    {"gltf/simple_skin.gltf", false, Syntax::Json},
    {"animated_root.gltf", true, Syntax::Json},
    {"same_named_bones.gltf", true, Syntax::Json},
    {"dae/anims_with_full_rotations_between_keys.DAE", false, Syntax::Xml},
    {"pivot_takes.fbx", true, Syntax::Text},
    {"pre_rotation_takes.fbx", true, Syntax::Text},
    {"walk.bvh", true, Syntax::Text},
    {"two_cubes.obj", true, Syntax::Text},
    {"x/anim_test.x", false, Syntax::Text},
};

// Forty of each: the pass stays well within a minute under the sanitizers.
// MS3D_STRUCTURED_MUTANTS asks for more, for a longer search by hand.
int StructuredMutantsPerFixture() {
    const char* asked = std::getenv("MS3D_STRUCTURED_MUTANTS");
    const int count = asked ? std::atoi(asked) : 0;
    return count > 0 ? count : 40;
}

// A field of a text file, by what it holds.
struct Field {
    enum Kind { Integer, Real, Quoted, Word } kind;
    std::size_t at, length; // a quoted field's bytes include its quotes
};

bool IsWordByte(std::uint8_t c) { return std::isalnum(c) || c == '_'; }

// The fields of a text file. In XML, quotes hold values like any text (an
// attribute's count or its reference); in JSON and the other formats they
// hold one string.
std::vector<Field> FieldsOf(const std::string& text, Syntax syntax) {
    std::vector<Field> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c == '"' && syntax != Syntax::Xml) {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
            fields.push_back({Field::Quoted, i, end - i});
            i = end;
        } else if ((std::isdigit(c) || ((c == '-' || c == '.') && i + 1 < text.size() &&
                                        std::isdigit(static_cast<std::uint8_t>(text[i + 1])))) &&
                   (i == 0 || !IsWordByte(static_cast<std::uint8_t>(text[i - 1])))) {
            std::size_t end = i + 1;
            bool real = c == '.';
            while (end < text.size()) {
                const char d = text[end];
                if (d == '.' || d == 'e' || d == 'E')
                    real = true;
                else if ((d == '-' || d == '+') && (text[end - 1] == 'e' || text[end - 1] == 'E'))
                    real = true;
                else if (!std::isdigit(static_cast<std::uint8_t>(d)))
                    break;
                ++end;
            }
            fields.push_back({real ? Field::Real : Field::Integer, i, end - i});
            i = end;
        } else if (std::isalpha(c) || c == '_') {
            std::size_t end = i + 1;
            while (end < text.size() && IsWordByte(static_cast<std::uint8_t>(text[end])))
                ++end;
            fields.push_back({Field::Word, i, end - i});
            i = end;
        } else {
            ++i;
        }
    }
    return fields;
}

template <class T>
const T& Pick(const std::vector<T>& from, std::mt19937& random) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

// Another integer for a count, an offset, a stride or an index: its
// neighbours, doubled, and the edges of the integer types.
std::string OtherInteger(const std::string& now, std::mt19937& random) {
    const long long n = std::strtoll(now.c_str(), nullptr, 10);
    const std::vector<long long> values = {0,
                                           1,
                                           -1,
                                           n - 1,
                                           n + 1,
                                           2 * n,
                                           n * 64,
                                           255,
                                           256,
                                           65535,
                                           65536,
                                           2147483647LL,
                                           -2147483647LL - 1,
                                           4294967295LL,
                                           4294967296LL};
    return std::to_string(Pick(values, random));
}

// A number no model should hold; JSON has no words for NaN or infinity,
// and overflows to them instead.
std::string ExtremeReal(Syntax syntax, std::mt19937& random) {
    static const std::vector<std::string> kJson = {"0",     "-0.0", "1e-45", "1e-40", "3.4e38", "1e39",
                                                   "-1e39", "1e30", "-1",    "1e-30", "-1e-7",  "123456789"};
    static const std::vector<std::string> kOthers = {"nan",   "inf",    "-inf", "NaN", "1e39", "-1e39",
                                                     "1e-45", "3.4e38", "-1",   "0",   "1e30", "1e-30"};
    return Pick(syntax == Syntax::Json ? kJson : kOthers, random);
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::vector<std::uint8_t> FromBase64(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        const char* at = std::strchr(kBase64, c);
        if (!at || c == '\0')
            continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(at - kBase64);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> held));
        }
    }
    return bytes;
}

std::string ToBase64(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t bits = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            bits |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            bits |= bytes[i + 2];
        text += kBase64[(bits >> 18) & 63];
        text += kBase64[(bits >> 12) & 63];
        text += i + 1 < bytes.size() ? kBase64[(bits >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kBase64[bits & 63] : '=';
    }
    return text;
}

// A float of a glTF buffer embedded as base64 (a position, a weight, a bind
// matrix entry, a key) made one no model should hold; false when the
// string holds no buffer.
bool MutateEmbeddedBuffer(std::string& quoted, std::mt19937& random) {
    const std::size_t comma = quoted.find(";base64,");
    if (quoted.rfind("\"data:", 0) != 0 || comma == std::string::npos)
        return false;
    const std::size_t start = comma + 8;
    std::vector<std::uint8_t> bytes = FromBase64(quoted.substr(start, quoted.size() - 1 - start));
    if (bytes.size() < 4)
        return false;
    static const std::vector<float> kValues = {std::numeric_limits<float>::quiet_NaN(),
                                               std::numeric_limits<float>::infinity(),
                                               -1.0f,
                                               -0.5f,
                                               1e30f,
                                               std::numeric_limits<float>::denorm_min(),
                                               3e38f,
                                               2.0f};
    const float value = Pick(kValues, random);
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() / 4 - 1)(random) * 4;
    std::memcpy(&bytes[at], &value, 4);
    quoted = quoted.substr(0, start) + ToBase64(bytes) + "\"";
    return true;
}

// The spans of a JSON array's elements, from its '[' at open.
std::vector<std::pair<std::size_t, std::size_t>> ArrayElements(const std::string& text, std::size_t open) {
    std::vector<std::pair<std::size_t, std::size_t>> elements;
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                i += text[i] == '\\';
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) {
                if (text.find_first_not_of(" \t\r\n", start) < i)
                    elements.push_back({start, i});
                return elements;
            }
        } else if (c == ',' && depth == 1) {
            elements.push_back({start, i});
            start = i + 1;
        }
    }
    return {};
}

// One change that keeps the file's syntax: an element of a JSON array, or
// a line of the other formats, repeated or dropped.
void RepeatOrDrop(std::string& text, Syntax syntax, std::mt19937& random) {
    const bool repeat = random() % 2 == 0;
    if (syntax == Syntax::Json) {
        std::vector<std::size_t> opens;
        for (std::size_t i = text.find('['); i != std::string::npos; i = text.find('[', i + 1))
            opens.push_back(i);
        if (opens.empty())
            return;
        const auto elements = ArrayElements(text, Pick(opens, random));
        if (elements.empty())
            return;
        const auto chosen = Pick(elements, random);
        const std::string element = text.substr(chosen.first, chosen.second - chosen.first);
        if (repeat) {
            text.insert(chosen.second, "," + element);
        } else if (elements.size() > 1) {
            // With the comma after it, or before it for the last.
            const bool last = chosen == elements.back();
            text.erase(last ? chosen.first - 1 : chosen.first, chosen.second - chosen.first + 1);
        }
        return;
    }
    std::vector<std::size_t> starts = {0};
    for (std::size_t i = text.find('\n'); i != std::string::npos && i + 1 < text.size(); i = text.find('\n', i + 1))
        starts.push_back(i + 1);
    const std::size_t line = std::uniform_int_distribution<std::size_t>(0, starts.size() - 1)(random);
    const std::size_t begin = starts[line];
    const std::size_t end = line + 1 < starts.size() ? starts[line + 1] : text.size();
    if (repeat)
        text.insert(begin, text.substr(begin, end - begin));
    else
        text.erase(begin, end - begin);
}

// One to three changes, each of one field by its type, or of the file's
// structure.
std::string MutateFields(const std::string& original, Syntax syntax, std::mt19937& random) {
    std::string text = original;
    const int steps = std::uniform_int_distribution<int>(1, 3)(random);
    for (int step = 0; step < steps; ++step) {
        const std::vector<Field> fields = FieldsOf(text, syntax);
        std::vector<Field> byKind[4];
        for (const Field& field : fields)
            byKind[field.kind].push_back(field);
        const int choice = std::uniform_int_distribution<int>(0, 9)(random);
        std::string replacement;
        const Field* target = nullptr;
        Field picked{};
        if (choice < 4 && !byKind[Field::Integer].empty()) { // a count, an offset, an index
            picked = Pick(byKind[Field::Integer], random);
            replacement = OtherInteger(text.substr(picked.at, picked.length), random);
            target = &picked;
        } else if (choice < 6 && !byKind[Field::Real].empty()) { // a value
            picked = Pick(byKind[Field::Real], random);
            replacement = ExtremeReal(syntax, random);
            target = &picked;
        } else if (choice < 7 && !byKind[Field::Quoted].empty()) { // a name, a reference, a buffer
            picked = Pick(byKind[Field::Quoted], random);
            replacement = text.substr(picked.at, picked.length);
            if (!MutateEmbeddedBuffer(replacement, random)) {
                static const std::vector<std::string> kStrings = {"\"\"", "\"../../../../etc/passwd\"",
                                                                  "\"" + std::string(300, 'n') + "\""};
                const Field other = Pick(byKind[Field::Quoted], random);
                replacement = random() % 2 ? Pick(kStrings, random) : text.substr(other.at, other.length);
            }
            target = &picked;
        } else if (choice < 8 && !byKind[Field::Word].empty()) { // a keyword or a name: another of the file's
            picked = Pick(byKind[Field::Word], random);
            const Field other = Pick(byKind[Field::Word], random);
            replacement = text.substr(other.at, other.length);
            target = &picked;
        } else {
            RepeatOrDrop(text, syntax, random);
        }
        if (target)
            text.replace(target->at, target->length, replacement);
    }
    return text;
}

std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

// One mutant of the file called name through the program, in dir: it ends
// in its usual ways, and a file written is sound. Returns whether it wrote
// one.
bool RunMutant(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& mutant, int m) {
    const std::string input = dir / ("mutant-" + name);
    const std::string output = dir / "mutant.ms3d";
    WriteFileBytes(input, mutant);
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int status = RunExportCommand({"--read-timeout", kReadTimeout, input, output}, out, err);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, kRunLimitSeconds);
    bool kept = false;
    EXPECT_TRUE(status == kExitWritten || status == kExitNotWritten) << err.str();
    if (status == kExitWritten) {
        const Ms3dFile file = ReadMs3dFile(output);
        EXPECT_TRUE(file.read) << file.error;
        const std::string nonFinite = FirstNonFiniteFloat(file);
        EXPECT_EQ(nonFinite, "") << err.str();
        const std::string nonUnit = FirstNonUnitNormal(file);
        EXPECT_EQ(nonUnit, "") << err.str();
        EXPECT_FALSE(file.triangles.empty()) << err.str();
        kept = !nonFinite.empty() || !nonUnit.empty() || file.triangles.empty();
    } else if (status == kExitNotWritten) {
        const std::string last = LastLine(err.str());
        EXPECT_TRUE(last.rfind("ms3dexport: cannot read '" + input + "': ", 0) == 0 || last.rfind("Error: ", 0) == 0 ||
                    err.str().find("\nError: ") != std::string::npos)
            << err.str();
    }
    if (kept) // kept for a look, with MS3D_TEST_KEEP
        WriteFileBytes(dir / ("unsound-" + std::to_string(m) + "-" + name), mutant);
    for (const std::string& entry : dir.Entries()) {
        EXPECT_NE(entry.rfind(".~", 0), 0u) << "a temporary file left behind";
        if (entry != "mutant.ms3d" && entry != "mutant-" + name && entry.rfind("unsound-", 0) != 0)
            std::remove((dir / entry).c_str()); // a texture placed beside the output
    }
    std::remove(output.c_str());
    return status == kExitWritten;
}

class MutatedFixture : public ::testing::TestWithParam<FuzzFixture> {};

} // namespace

TEST_P(MutatedFixture, NeverCrashesOrWritesANonFiniteFloatOrRunsPastItsLimit) {
    const std::string source = FixturePath(GetParam());
    const std::vector<std::uint8_t> original = ReadFileBytes(source);
    const bool text = LooksLikeText(original);
    const std::string name = source.substr(source.find_last_of('/') + 1);
    std::mt19937 random(static_cast<std::uint32_t>(std::hash<std::string>()(name) & 0xffffffffu));
    TempDir dir;
    int written = 0;
    for (int m = 0; m < kMutantsPerFixture; ++m) {
        SCOPED_TRACE("mutant " + std::to_string(m));
        written += RunMutant(dir, name, Mutate(original, text, random), m);
        if (HasFatalFailure())
            return;
    }
    std::cout << "[ mutants  ] " << GetParam().path << ": " << written << " of " << kMutantsPerFixture << " written\n";
}

INSTANTIATE_TEST_SUITE_P(EveryFixture, MutatedFixture, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FuzzFixture>& info) {
                             const std::string path = info.param.path;
                             return TestName(path.substr(path.find_last_of('/') + 1));
                         });

namespace {

class StructuredMutant : public ::testing::TestWithParam<StructuredFixture> {};

// A seed of the fixture's name, the same on every machine.
std::uint32_t SeedOf(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return hash;
}

} // namespace

TEST_P(StructuredMutant, NeverCrashesAndWritesOnlySoundFilesWithTriangles) {
    const StructuredFixture& fixture = GetParam();
    const std::string source = std::string(fixture.ours ? MS3D_TEST_DATA_DIR : MS3D_MODELS_DIR) + "/" + fixture.path;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(source);
    const std::string original(bytes.begin(), bytes.end());
    const std::string name = source.substr(source.find_last_of('/') + 1);
    std::mt19937 random(SeedOf(name));
    TempDir dir;
    int written = 0;
    const int mutants = StructuredMutantsPerFixture();
    for (int m = 0; m < mutants; ++m) {
        SCOPED_TRACE("structured mutant " + std::to_string(m));
        const std::string mutant = MutateFields(original, fixture.syntax, random);
        written += RunMutant(dir, name, std::vector<std::uint8_t>(mutant.begin(), mutant.end()), m);
    }
    std::cout << "[ mutants  ] " << fixture.path << ": " << written << " of " << mutants
              << " structured mutants written\n";
}

INSTANTIATE_TEST_SUITE_P(EveryTextFixture, StructuredMutant, ::testing::ValuesIn(kStructuredFixtures),
                         [](const ::testing::TestParamInfo<StructuredFixture>& info) {
                             const std::string path = info.param.path;
                             return TestName(path.substr(path.find_last_of('/') + 1));
                         });
