// The closing summary and the note box: exact texts, captions and types.
#include <gtest/gtest.h>

#include <string>

#include "memhost/memory_scene.h"
#include "model/export_model.h"
#include "output/message_boxes.h"
#include "support/test_support.h"

namespace {

// Sets the two count fields and adds no keys to the joint's lists, so the key totals expected
// below can only come from summing these fields.
ExportJoint JointWithKeys(std::uint16_t rotationKeys, std::uint16_t translationKeys) {
    ExportJoint joint;
    joint.numKeyFramesRot = rotationKeys;
    joint.numKeyFramesTrans = translationKeys;
    return joint;
}

} // namespace

// The text is spelt out literally here, tabs and blank line included, which pins the layout
// without relying on the SummaryText helper the later tests compare against.
TEST(Summary, EmptyModelShowsSevenZeroCounts) {
    MemScene scene;
    ExportModel model(&scene);
    BoxRecorder boxes;
    ShowSummary(model);
    // ASSERT rather than EXPECT: it ends the test when no box was shown, before Boxes()[0] is
    // read.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              std::string("number of joints:\t0\nnumber of vertices:\t0\nfacecount:\t\t0\nmaterials exported:\t0\n"
                          "rotation keys:\t\t0\ntranslation keys:\t0\nnumber of objects:\t0\n\n"
                          "For updates and other cool stuff:\n") +
                  kSummaryWebAddress);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Done");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK);
}

TEST(Summary, CountsTheListsAndSumsTheKeysOfAllJoints) {
    MemScene scene;
    ExportModel model(&scene);
    model.joints.push_back(JointWithKeys(3, 1));
    model.joints.push_back(JointWithKeys(4, 0));
    model.vertices.resize(8);
    model.triangles.resize(12);
    model.groups.resize(2);
    // Only the length of the material list counts: three null entries must give 3, and a summary
    // that read through them would have undefined behaviour.
    Mtl* const notDereferenced = nullptr;
    model.materials = {notDereferenced, notDereferenced, notDereferenced};
    BoxRecorder boxes;
    ShowSummary(model);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The arguments follow the order of the text's lines; rotation keys are 3 + 4 = 7, translation
    // keys 1 + 0 = 1.
    EXPECT_EQ(boxes.Boxes()[0].text, SummaryText(2, 8, 12, 3, 7, 1, 2));
}

TEST(Summary, CountsAreListSizesNotTheFilesSixteenBitCounts) {
    MemScene scene;
    ExportModel model(&scene);
    model.vertices.resize(70000);
    model.joints.push_back(JointWithKeys(65535, 65535));
    model.joints.push_back(JointWithKeys(65535, 1));
    BoxRecorder boxes;
    ShowSummary(model);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // Each total is past 65535. Held in 16 bits, 70000 would become 4464, 131070 would become
    // 65534 and 65536 would become 0.
    EXPECT_EQ(boxes.Boxes()[0].text, SummaryText(2, 70000, 0, 0, 131070, 65536, 0));
}

TEST(Summary, WebAddressIsOneLine) {
    const std::string address = kSummaryWebAddress;
    EXPECT_FALSE(address.empty());
    EXPECT_EQ(address.find('\n'), std::string::npos);
}

TEST(Note, FormatsItsArgumentsIntoANoteBox) {
    BoxRecorder boxes;
    ShowNote("Vertex number mismatch! Ignoring skin modifier.\nResult may be undefined.\nMesh has %d vertices\n"
             "Modifier %d\n",
             8, 9);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Vertex number mismatch! Ignoring skin modifier.\nResult may be undefined.\n"
                                     "Mesh has 8 vertices\nModifier 9\n");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Note");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK);
}

// The 300-character name alone overfills the limit, so the box holds 255 n's and nothing of the
// format after %s.
TEST(Note, LongTextIsCutAt255Characters) {
    const std::string name(300, 'n');
    BoxRecorder boxes;
    ShowNote("%s Skinmodifier:\nVertex %d has invalid bone index (%d / %d)\nNot assigning vertex to any bone. "
             "Results may be undefined!",
             name.c_str(), 3, 7, 2);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, name.substr(0, 255));
}

TEST(Note, TextOfExactly255CharactersIsKeptWhole) {
    const std::string text(255, 'x');
    BoxRecorder boxes;
    ShowNote("%s", text.c_str());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, text);
    // One character past the limit: of the 256, only the final "!" is dropped, so the second
    // recorded box matches the first.
    ShowNote("%s!", text.c_str());
    EXPECT_EQ(boxes.Boxes()[1].text, text);
}
