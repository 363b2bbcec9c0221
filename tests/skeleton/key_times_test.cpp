// Key time collection: the next-key search of the transform controller, the
// walk over Euler XYZ and Position XYZ float tracks with its carried-over
// state, the walk's error boxes and the end of the search at large times.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "memhost/memory_scene.h"
#include "skeleton/bone_kinds.h"
#include "skeleton/key_times.h"
#include "support/test_support.h"

namespace {

// Builds small controller trees, collects their key times and compares the tick lists, the walk
// state left behind and the error boxes. Collection first asks the transform controller for its
// next key over and over; only when that search yields nothing, and the bone is no biped part, are
// the float tracks below it walked. The walk keeps a track kind and an axis index in a
// KeyWalkState that the caller owns, so what one walk leaves there affects the next. A test that
// expects boxes, or none, creates its BoxRecorder before it collects.
const TimeValue k2To24 = 1 << 24;

// A scene with one bone node with a plain PRS transform controller, the key
// times collected for it and the walk state, which starts at the given
// values.
struct KeyScene {
    // The scene must stay the first member: bone and controller are created from it in the
    // initialiser list, which runs in declaration order.
    MemScene scene;
    MemNode& bone;
    MemTMController* controller;
    TimeValue animStart;
    KeyWalkState walk;
    KeyTimes times;

    explicit KeyScene(TimeValue start = 0, KeyWalkState state = {NoKeyTrack, 0},
                      Class_ID controllerClass = PRS_CONTROL_CLASS_ID)
        : bone(scene.AddNode("Bone")), controller(scene.MakeTMController(controllerClass)), animStart(start),
          walk(state) {
        scene.SetTime(160, 30, animStart, animStart + 960);
        bone.SetObject(scene.MakeBoneObject()).SetTMController(controller);
    }

    // Replaces the collected times and advances walk, so a second call would start from the state
    // the first one left. CollectNext runs the search alone and does not touch walk.
    void Collect() { times = CollectKeyTimes(&bone, animStart, walk); }
    bool CollectNext() { return CollectNextKeyTimes(&bone, animStart, times); }
};

// A transform controller whose next-key search is a function of the time and
// flags it is given; it records every search.
class ScriptedController : public Control {
public:
    using Search = std::function<BOOL(TimeValue t, DWORD flags, TimeValue& nt)>;
    explicit ScriptedController(Search s) : search(std::move(s)) {}

    Class_ID ClassID() override { return PRS_CONTROL_CLASS_ID; }
    SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
    BOOL GetNextKeyTime(TimeValue t, DWORD flags, TimeValue& nt) override {
        // The call is recorded before the search is run, so searches that find nothing are in the
        // list as well.
        calls.emplace_back(t, flags);
        return search(t, flags, nt);
    }

    std::vector<std::pair<TimeValue, DWORD>> calls;

private:
    Search search;
};

// Rotation keys only: from each time, the one the map gives; none for others.
ScriptedController::Search RotationSteps(std::vector<std::pair<TimeValue, TimeValue>> steps) {
    // The steps are captured by value because the returned function is used after this call has
    // ended. A position search finds nothing, whatever the time.
    return [steps](TimeValue t, DWORD flags, TimeValue& nt) -> BOOL {
        if (!(flags & NEXTKEY_ROT))
            return FALSE;
        for (const auto& step : steps)
            if (step.first == t) {
                nt = step.second;
                return TRUE;
            }
        return FALSE;
    };
}

TEST(KeyTimes, SearchAsksForRotationThenPositionKeysFromOneTickBeforeStart) {
    KeyScene s(480);
    ScriptedController controller(RotationSteps({{479, 500}, {500, 480}, {480, 500}}));
    s.bone.SetTMController(&controller);

    EXPECT_TRUE(s.CollectNext());

    // The search starts at 479, one tick before the start, so that a key exactly at 480 can still
    // be found. It then goes on from each key it got: 479 gives 500, 500 gives 480, and 480 gives
    // 500 again, which is the first key and ends it. The position search starts afresh from 479.
    const std::vector<std::pair<TimeValue, DWORD>> expected = {{479, 10}, {500, 10}, {480, 10}, {479, 6}};
    EXPECT_EQ(controller.calls, expected);
    EXPECT_EQ(s.times.rotation, (std::vector<float>{500, 480}));
    EXPECT_TRUE(s.times.position.empty());
}

struct SearchCase {
    TimeValue animStart;
    std::vector<float> expected;
};

class KeyTimesSearchOrder : public ::testing::TestWithParam<SearchCase> {};

TEST_P(KeyTimesSearchOrder, FollowsTheSearchFromStartAndStopsAtTheFirstKey) {
    KeyScene s(GetParam().animStart);
    s.controller->AddRotationKeyTimes({300, 100, 200}).AddPositionKeyTimes({200});

    s.Collect();

    EXPECT_EQ(s.times.rotation, GetParam().expected);
    EXPECT_EQ(s.times.position, (std::vector<float>{200}));
}

// The expected order is the order of discovery, not ascending time. From start 150 the search
// finds 200 and 300, wraps round to 100 and ends when 200 returns. Start 300 still finds the key
// at 300 first, and start 400 lies past all the keys and wraps to 100 at once.
INSTANTIATE_TEST_SUITE_P(Starts, KeyTimesSearchOrder,
                         ::testing::Values(SearchCase{0, {100, 200, 300}}, SearchCase{100, {100, 200, 300}},
                                           SearchCase{150, {200, 300, 100}}, SearchCase{300, {300, 100, 200}},
                                           SearchCase{400, {100, 200, 300}}));

TEST(KeyTimes, SearchedKeysLeaveFloatTracksUnread) {
    // The walk is given a state in which it would accept position tracks, so both an entry for 30
    // or 40 and a changed state would show that it had run.
    KeyScene s(0, {PositionKeyTrack, 0});
    s.controller->AddRotationKeyTimes({0, 960});
    s.controller->SetPositionController(s.scene.MakePositionXYZ({30}, {40}, {}));

    s.Collect();

    EXPECT_EQ(s.times.rotation, (std::vector<float>{0, 960}));
    EXPECT_TRUE(s.times.position.empty());
    EXPECT_EQ(s.walk.trackKind, PositionKeyTrack);
    EXPECT_EQ(s.walk.componentIndex, 0);
}

TEST(KeyTimes, BipedPartReadsNoFloatTracks) {
    // Both passes use the same Euler tracks and differ only in the controller's class, so the
    // class alone decides whether 10 and 20 are read.
    for (Class_ID controllerClass : {BIPSLAVE_CONTROL_CLASS_ID, PRS_CONTROL_CLASS_ID}) {
        KeyScene s(0, {NoKeyTrack, 0}, controllerClass);
        s.controller->SetRotationController(s.scene.MakeEulerXYZ({10}, {}, {20}));
        const bool biped = controllerClass == BIPSLAVE_CONTROL_CLASS_ID;
        ASSERT_EQ(IsBiped(&s.bone), biped);

        s.Collect();

        const std::vector<float> expected = biped ? std::vector<float>() : std::vector<float>({10, 20});
        EXPECT_EQ(s.times.rotation, expected);
        EXPECT_TRUE(s.times.position.empty());
    }
}

// Being a biped part rules out only the float tracks; keys found by the search are kept.
TEST(KeyTimes, BipedPartKeepsItsSearchedKeys) {
    KeyScene s(0, {NoKeyTrack, 0}, BIPSLAVE_CONTROL_CLASS_ID);
    s.controller->AddPositionKeyTimes({320, 0});
    s.Collect();
    EXPECT_TRUE(s.times.rotation.empty());
    EXPECT_EQ(s.times.position, (std::vector<float>{0, 320}));
}

struct TrackCase {
    std::vector<TimeValue> x, y, z;
    std::vector<float> expected;
};

class KeyTimesTrackUnion : public ::testing::TestWithParam<TrackCase> {};

// An empty list still makes a track, so that the axes after it keep their places.
MemFloatTrack* Track(MemScene& scene, const std::vector<TimeValue>& times) {
    MemFloatTrack* track = scene.MakeFloatTrack();
    for (TimeValue t : times)
        track->AddKey(t);
    return track;
}

MemControl* Xyz(MemScene& scene, Class_ID id, const TrackCase& c) {
    MemControl* control =
        scene.MakeControl(id == EULER_CONTROL_CLASS_ID ? CTRL_ROTATION_CLASS_ID : CTRL_POSITION_CLASS_ID, id);
    // The order of the sub-controllers is what makes them x, y and z for the walk.
    control->AddSub(Track(scene, c.x)).AddSub(Track(scene, c.y)).AddSub(Track(scene, c.z));
    return control;
}

TEST_P(KeyTimesTrackUnion, EulerXyzGivesRotationKeysInAxisOrder) {
    KeyScene s;
    s.controller->SetRotationController(Xyz(s.scene, EULER_CONTROL_CLASS_ID, GetParam()));
    s.Collect();
    EXPECT_EQ(s.times.rotation, GetParam().expected);
    EXPECT_TRUE(s.times.position.empty());
}

TEST_P(KeyTimesTrackUnion, PositionXyzGivesPositionKeysInAxisOrder) {
    KeyScene s;
    s.controller->SetPositionController(Xyz(s.scene, IPOS_CONTROL_CLASS_ID, GetParam()));
    s.Collect();
    EXPECT_TRUE(s.times.rotation.empty());
    EXPECT_EQ(s.times.position, GetParam().expected);
}

// The axes are joined in order without sorting, and a time already listed is skipped: x gives 0
// and 10, y adds only 20, and z puts 5 at the end. Negative ticks are kept as they are.
INSTANTIATE_TEST_SUITE_P(Tracks, KeyTimesTrackUnion,
                         ::testing::Values(TrackCase{{0, 10}, {10, 20}, {5}, {0, 10, 20, 5}},
                                           TrackCase{{0, 10}, {}, {5, 10, 20}, {0, 10, 5, 20}},
                                           TrackCase{{}, {}, {}, {}}, TrackCase{{}, {-160}, {}, {-160}}));

// A float track whose keys come in whatever order the test gives them.
class ScriptedTrack : public Control, public IKeyControl {
public:
    explicit ScriptedTrack(std::vector<TimeValue> times) : times(std::move(times)) {}
    Class_ID ClassID() override { return HYBRIDINTERP_FLOAT_CLASS_ID; }
    SClass_ID SuperClassID() override { return CTRL_FLOAT_CLASS_ID; }
    // The cast to IKeyControl comes before the conversion to void*. With two base classes that
    // part can have an address of its own, and the caller can only cast the void* back correctly
    // if it points there.
    void* GetInterface(ULONG id) override { return id == I_KEYCONTROL ? static_cast<IKeyControl*>(this) : nullptr; }
    int GetNumKeys() override { return int(times.size()); }
    void GetKey(int i, IKey* key) override { key->time = times[std::size_t(i)]; }

private:
    std::vector<TimeValue> times;
};

// A track out of order, repeating its own keys and the list's: each time is
// listed once, where it first came.
TEST(KeyTimes, TrackKeysOutOfOrderAreListedOnceEach) {
    KeyScene s;
    // From x come 30, 10 and 20, as its second 30 and second 10 are dropped. From y come 40 and
    // 50, because 10 is already in the list from x and the second 40 repeats its own.
    ScriptedTrack x({30, 10, 30, 20, 10}), y({40, 10, 50, 40});
    MemControl euler(CTRL_ROTATION_CLASS_ID, EULER_CONTROL_CLASS_ID);
    euler.AddSub(&x).AddSub(&y);
    s.controller->SetRotationController(&euler);
    s.Collect();
    EXPECT_EQ(s.times.rotation, (std::vector<float>{30, 10, 20, 40, 50}));
}

TEST(KeyTimes, BothXyzControllersFillTheirOwnLists) {
    KeyScene s;
    s.controller->SetPositionController(s.scene.MakePositionXYZ({30}, {}, {30, 40}));
    s.controller->SetRotationController(s.scene.MakeEulerXYZ({50}, {60}, {}));
    s.Collect();
    EXPECT_EQ(s.times.rotation, (std::vector<float>{50, 60}));
    EXPECT_EQ(s.times.position, (std::vector<float>{30, 40}));
    // The state left over is that of the rotation controller, although it was set last, so it is
    // walked after the position controller. Its 50 and 60 being accepted shows that the axis index
    // starts again at each XYZ controller; carried on from the position tracks it would already be
    // 3.
    EXPECT_EQ(s.walk.trackKind, RotationKeyTrack);
    EXPECT_EQ(s.walk.componentIndex, 3);
}

TEST(KeyTimes, TrackWithoutKeysStillCountsAsAnAxis) {
    KeyScene s;
    BoxRecorder boxes;
    MemControl* euler = s.scene.MakeEulerXYZ({}, {}, {});
    euler->AddSub(s.scene.MakeFloatTrack({40}));
    s.controller->SetRotationController(euler);

    s.Collect();

    // Three empty tracks are three axes, so the fourth is one too many.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Index > 2, Aborting... (BUG)");
    EXPECT_TRUE(s.times.rotation.empty());
    EXPECT_EQ(s.walk.componentIndex, 3);
}

TEST(KeyTimes, FloatTrackBelowAnotherControllerEndsTheLevelSilently) {
    KeyScene s;
    BoxRecorder boxes;
    MemControl* other = s.scene.MakeControl(CTRL_POSITION_CLASS_ID, Class_ID(0x442312, 0));
    // The float track is met while no track kind is set, which ends this level without a box and
    // without reading 50.
    other->AddSub(s.scene.MakeFloatTrack({50})).AddSub(s.scene.MakeEulerXYZ({70}, {}, {}));
    s.controller->SetPositionController(other);
    s.controller->SetRotationController(s.scene.MakeEulerXYZ({90}, {}, {}));

    s.Collect();

    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(s.times.position.empty());
    // The Euler controller after the float track is not visited; the next
    // level up goes on to the rotation controller.
    EXPECT_EQ(s.times.rotation, (std::vector<float>{90}));
}

TEST(KeyTimes, WalkMeetingATrackFirstUsesTheCarriedState) {
    struct Case {
        KeyWalkState before;
        std::vector<float> rotation, position;
        KeyWalkState after;
    };
    const Case cases[] = {
        {{NoKeyTrack, 0}, {}, {}, {NoKeyTrack, 0}}, // as after loading: silent end
        {{PositionKeyTrack, 1}, {}, {70, 80}, {PositionKeyTrack, 3}},
        {{RotationKeyTrack, 2}, {70}, {}, {RotationKeyTrack, 3}},
    };
    for (const Case& c : cases) {
        KeyScene s(0, c.before);
        BoxRecorder boxes;
        MemControl holder(CTRL_MATRIX3_CLASS_ID, Class_ID(0x1234, 0));
        // The holder is neither an Euler nor a Position XYZ controller, so it does not set the
        // track kind or reset the index. In the second case the tracks are read as axes 1 and 2
        // and the index ends at 3; in the third, 70 is read as axis 2 and 80 is refused.
        holder.AddSub(s.scene.MakeFloatTrack({70})).AddSub(s.scene.MakeFloatTrack({80}));

        CollectFloatTrackKeys(&holder, s.walk, s.times);

        EXPECT_EQ(s.times.rotation, c.rotation);
        EXPECT_EQ(s.times.position, c.position);
        EXPECT_EQ(s.walk.trackKind, c.after.trackKind);
        EXPECT_EQ(s.walk.componentIndex, c.after.componentIndex);
        // The third case meets its second track at index 3.
        EXPECT_EQ(boxes.Boxes().size(), c.before.componentIndex == 2 ? 1u : 0u);
    }
}

TEST(KeyTimes, StateLeftByOneJointsWalkCarriesIntoTheNext) {
    KeyScene first(0, {NoKeyTrack, 0});
    first.controller->SetRotationController(first.scene.MakeEulerXYZ({10}, {20}, {30}));
    first.Collect();
    ASSERT_EQ(first.walk.trackKind, RotationKeyTrack);
    ASSERT_EQ(first.walk.componentIndex, 3);

    // A node whose transform controller is itself a float track: the walk
    // meets the track before any other controller.
    MemScene scene;
    MemNode& node = scene.AddNode("Loose");
    node.SetObject(scene.MakeBoneObject()).SetTMController(scene.MakeFloatTrack({40}));
    BoxRecorder boxes;

    // The first joint's state is passed on unchanged, so the track arrives as a fourth rotation
    // axis. With a fresh state of no kind and index 0 the walk would have ended silently instead.
    const KeyTimes second = CollectKeyTimes(&node, 0, first.walk);

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Index > 2, Aborting... (BUG)");
    EXPECT_TRUE(second.rotation.empty());
    EXPECT_TRUE(second.position.empty());
}

TEST(KeyTimes, TrackWithoutKeyInterfaceShowsErrorAndEndsItsLevel) {
    KeyScene s;
    BoxRecorder boxes;
    MemControl* position = s.scene.MakePositionXYZ({}, {7}, {8});
    // Only the x track loses its key interface. The walk stops there, so the 7 and 8 of the next
    // two tracks are not read, while the rotation controller one level up still gives its 9.
    static_cast<MemFloatTrack*>(position->SubAnim(0))->SetOffersKeyControl(false);
    s.controller->SetPositionController(position);
    s.controller->SetRotationController(s.scene.MakeEulerXYZ({9}, {}, {}));

    s.Collect();

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Invalid keyframe interface for float controller.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONERROR);
    EXPECT_TRUE(s.times.position.empty());
    EXPECT_EQ(s.times.rotation, (std::vector<float>{9}));
}

TEST(KeyTimes, FourthTrackShowsErrorAndEndsItsLevel) {
    KeyScene s;
    BoxRecorder boxes;
    MemControl* position = s.scene.MakePositionXYZ({1}, {}, {2});
    // Two tracks too many give only one box, because the first of them ends the level. The keys 1
    // and 2, read before that, stay in the list.
    position->AddSub(s.scene.MakeFloatTrack({3})).AddSub(s.scene.MakeFloatTrack({4}));
    s.controller->SetPositionController(position);
    s.controller->SetRotationController(s.scene.MakeEulerXYZ({9}, {}, {}));

    s.Collect();

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Index > 2, Aborting... (BUG)");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONERROR);
    EXPECT_EQ(s.times.position, (std::vector<float>{1, 2}));
    EXPECT_EQ(s.times.rotation, (std::vector<float>{9}));
}

// From 2^24 on, floats are two apart, and a tick halfway between two of them goes to the one with
// the even significand. Different ticks can therefore be stored as the same value, and the search
// has to end all the same.
TEST(KeyTimes, TimesAboveFloatPrecisionStillEndTheSearch) {
    struct Case {
        std::vector<TimeValue> keys;
        std::vector<float> expected;
    };
    // 2^24 + 1 is stored as 2^24; 2^24 + 3 and 2^24 + 5 both as 2^24 + 4, so
    // the second of them reads as the first key coming round again.
    const Case cases[] = {
        {{k2To24 + 1, k2To24 + 3}, {16777216.0f, 16777220.0f}},
        {{k2To24 + 3, k2To24 + 5}, {16777220.0f}},
        {{k2To24 - 1, k2To24 + 1, k2To24 + 3}, {16777215.0f, 16777216.0f, 16777220.0f}},
    };
    for (const Case& c : cases) {
        KeyScene s;
        for (TimeValue t : c.keys)
            s.controller->AddRotationKeyTimes({t});
        s.Collect();
        EXPECT_EQ(s.times.rotation, c.expected);
    }
}

TEST(KeyTimes, SearchCyclingWithoutItsFirstKeyEndsAtARepeatedTick) {
    KeyScene s;
    // Past the last key this search wraps to the second key, not the first;
    // all four ticks share two floats.
    ScriptedController controller(RotationSteps(
        {{-1, k2To24 + 1}, {k2To24 + 1, k2To24 + 3}, {k2To24 + 3, k2To24 + 5}, {k2To24 + 5, k2To24 + 3}}));
    s.bone.SetTMController(&controller);

    s.Collect();

    EXPECT_EQ(s.times.rotation, (std::vector<float>{16777216.0f, 16777220.0f, 16777220.0f}));
    EXPECT_TRUE(s.times.position.empty());
}

// Reports a rotation key two ticks after every time, for ever.
class EndlessController : public Control {
public:
    Class_ID ClassID() override { return PRS_CONTROL_CLASS_ID; }
    SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
    BOOL GetNextKeyTime(TimeValue t, DWORD flags, TimeValue& nt) override {
        if (!(flags & NEXTKEY_ROT))
            return FALSE;
        // The time grows with each call, so neither the return of the first key nor a repeated
        // tick can end this search; only the bound on steps is left.
        nt = t + 2;
        return TRUE;
    }
};

TEST(KeyTimes, EndlessSearchStopsAtTheStepBound) {
    KeyScene s;
    EndlessController controller;
    s.bone.SetTMController(&controller);

    // Reaching the bound still counts as having found keys, and those collected up to then are
    // kept.
    EXPECT_TRUE(s.CollectNext());

    ASSERT_EQ(s.times.rotation.size(), static_cast<std::size_t>(kMaxNextKeySteps));
    EXPECT_EQ(s.times.rotation.front(), 1.0f);
    // Starting from tick -1, the keys are 1, 3, 5 and so on, so key number n is at 2n - 1.
    EXPECT_EQ(s.times.rotation.back(), static_cast<float>(2 * kMaxNextKeySteps - 1));
    EXPECT_TRUE(s.times.position.empty());
}

} // namespace
