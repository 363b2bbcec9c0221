// Mutated copies of every fixture through the whole program, with a fixed
// seed: flipped bits, random bytes, numbers replaced by NaN, infinities and
// huge values (as text or as float bits), cuts and repeated pieces. Whatever
// a mutant holds, the program never crashes, never runs past its time
// limit, and either writes a file whose every float is a finite number or
// says why not in its usual words; it leaves no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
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
    {"gltf/BoxTextured.glb", false},     {"gltf/simple_skin.gltf", false}, {"gltf/quad_skin.glb", false},
    {"fbx/spider.fbx", false},           {"fbx/animation_with_skeleton.fbx", false},
    {"x/anim_test.x", false},            {"x/Testwuson.X", false},         {"b3d/WusonBlitz.b3d", false},
    {"md5/SimpleCube.md5mesh", false},   {"walk.bvh", true},               {"animated_root.gltf", true},
    {"pivot_takes.fbx", true},           {"pre_rotation_takes.fbx", true}, {"same_named_bones.gltf", true},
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
    return (b[i] >= '0' && b[i] <= '9') || ((b[i] == '-' || b[i] == '.') && i + 1 < b.size() && b[i + 1] >= '0' &&
                                            b[i + 1] <= '9');
}

// One number of a text file, from at or after a random place, replaced by
// a value no model should hold.
void ReplaceNumber(std::vector<std::uint8_t>& bytes, std::mt19937& random) {
    static const char* const kValues[] = {"nan", "inf", "-inf", "1e38", "3.5e38", "-1e30", "1e300",
                                          "0",   "1e-40", "99999999999", "-0", "NaN"};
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
                bytes[place(random)] ^= static_cast<std::uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(random));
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

std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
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
    const std::string input = dir / ("mutant-" + name);
    const std::string output = dir / "mutant.ms3d";
    int written = 0;
    for (int m = 0; m < kMutantsPerFixture; ++m) {
        SCOPED_TRACE("mutant " + std::to_string(m));
        WriteFileBytes(input, Mutate(original, text, random));
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        const int status = RunExportCommand({"--read-timeout", kReadTimeout, input, output}, out, err);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(took, kRunLimitSeconds);
        ASSERT_TRUE(status == kExitWritten || status == kExitNotWritten) << err.str();
        if (status == kExitWritten) {
            ++written;
            const Ms3dFile file = ReadMs3dFile(output);
            ASSERT_TRUE(file.read) << file.error;
            const std::string nonFinite = FirstNonFiniteFloat(file);
            EXPECT_EQ(nonFinite, "") << err.str();
            if (!nonFinite.empty()) // kept for a look, with MS3D_TEST_KEEP
                WriteFileBytes(dir / ("nonfinite-" + std::to_string(m) + "-" + name), ReadFileBytes(input));
        } else {
            const std::string last = LastLine(err.str());
            EXPECT_TRUE(last.rfind("ms3dexport: cannot read '" + input + "': ", 0) == 0 || last.rfind("Error: ", 0) == 0 ||
                        err.str().find("\nError: ") != std::string::npos)
                << err.str();
        }
        for (const std::string& entry : dir.Entries()) {
            EXPECT_NE(entry.rfind(".~", 0), 0u) << "a temporary file left behind";
            if (entry != "mutant.ms3d" && entry != "mutant-" + name && entry.rfind("nonfinite-", 0) != 0)
                std::remove((dir / entry).c_str()); // a texture placed beside the output
        }
        std::remove(output.c_str());
    }
    std::cout << "[ mutants  ] " << GetParam().path << ": " << written << " of " << kMutantsPerFixture
              << " written\n";
}

INSTANTIATE_TEST_SUITE_P(EveryFixture, MutatedFixture, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FuzzFixture>& info) {
                             const std::string path = info.param.path;
                             return TestName(path.substr(path.find_last_of('/') + 1));
                         });
