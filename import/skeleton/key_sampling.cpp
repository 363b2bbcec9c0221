#include "import/skeleton/key_sampling.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

using NodeIndex = std::int32_t;

// Times at which the placed clips sample a node, per placed clip, clip-local
// seconds.
struct NodeTimes {
    std::vector<std::vector<double>> rotation;
    std::vector<std::vector<double>> position;
};

// A sample on the timeline: the placed clip and clip-local seconds.
using Sample = std::pair<std::size_t, double>;

struct NodeSamples {
    std::vector<Sample> rotation;
    std::vector<Sample> position;
};

void SortUnique(std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    std::vector<double> unique;
    for (double t : times) {
        if (unique.empty() || t - unique.back() > 1e-9)
            unique.push_back(t);
    }
    times.swap(unique);
}

// A clip's key times for one list, clip-local: its start, its end and every
// key between. The ends are always keys, so that each clip on the timeline
// starts and ends in its own pose whatever lies before and after it.
template <class Key>
void AddListTimes(const std::vector<Key>& keys, double duration, std::vector<double>& times) {
    times.push_back(0);
    if (duration > 0)
        times.push_back(duration);
    for (const Key& key : keys) {
        if (key.seconds > 0 && key.seconds < duration)
            times.push_back(key.seconds);
    }
}

// The node's source parent when that is a bone, else -1 (the world).
NodeIndex SourceParentBone(const ImportedScene& scene, const std::vector<ChosenNode>& nodes, std::size_t node) {
    const NodeIndex parent = scene.nodes[node].parent;
    return parent >= 0 && nodes[static_cast<std::size_t>(parent)].bone ? parent : -1;
}

// Where a bone's rest leaves the pose the clips give it when they do not
// key it (its own transform): a skin joint whose bind pose is not its own.
// Such a bone is sampled as if the clips turned (or moved) it.
struct RestDeparture {
    bool turned = false;
    bool moved = false;
};

std::vector<RestDeparture> DeparturesFromRest(const ImportedScene& scene, const SourcePose& pose,
                                              const std::vector<ChosenNode>& nodes,
                                              const std::vector<Affine>& worldAtRest) {
    const std::vector<Affine> own = pose.World(-1, 0);
    auto local = [&](const std::vector<Affine>& world, std::size_t node) {
        const NodeIndex parent = SourceParentBone(scene, nodes, node);
        const Affine parentToWorld = parent < 0 ? Affine{} : WithoutScale(world[static_cast<std::size_t>(parent)]);
        return Inverse(parentToWorld) * WithoutScale(world[node]);
    };
    std::vector<RestDeparture> departures(nodes.size());
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        if (!nodes[node].bone)
            continue;
        const Affine atRest = local(worldAtRest, node), unkeyed = local(own, node);
        double turn = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                turn = std::max(turn, std::fabs(atRest.m[r][c] - unkeyed.m[r][c]));
        const Vec3d t = atRest.Translation();
        const double reach = std::max({1.0, std::fabs(t[0]), std::fabs(t[1]), std::fabs(t[2])});
        departures[node].turned = turn > 1e-5;
        departures[node].moved = Distance(t, unkeyed.Translation()) > 1e-5 * reach;
    }
    return departures;
}

// Each bone's own key times: in every placed clip when any of them turns
// (or moves) it, or its rest departs from its own transform; none otherwise.
std::vector<NodeTimes> OwnTimes(const SourcePose& pose, const std::vector<PlacedClip>& clips,
                                const std::vector<ChosenNode>& nodes, const std::vector<RestDeparture>& departures) {
    static const std::vector<ImportedRotationKey> noRotations;
    static const std::vector<ImportedVectorKey> noPositions;
    std::vector<NodeTimes> own(nodes.size());
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        if (!nodes[node].bone)
            continue;
        bool turns = departures[node].turned, moves = departures[node].moved;
        for (const PlacedClip& clip : clips) {
            const ImportedChannel* channel = pose.Channel(clip.clip, static_cast<NodeIndex>(node));
            turns = turns || (channel && !channel->rotations.empty());
            moves = moves || (channel && !channel->positions.empty());
        }
        own[node].rotation.resize(clips.size());
        own[node].position.resize(clips.size());
        for (std::size_t p = 0; p < clips.size(); ++p) {
            const ImportedChannel* channel = pose.Channel(clips[p].clip, static_cast<NodeIndex>(node));
            const double duration = clips[p].durationSeconds;
            if (turns)
                AddListTimes(channel ? channel->rotations : noRotations, duration, own[node].rotation[p]);
            if (moves)
                AddListTimes(channel ? channel->positions : noPositions, duration, own[node].position[p]);
        }
    }
    return own;
}

// Bones whose scale keys change their size in some placed clip, and per
// node how far from its own scale they take it (into change).
std::size_t CountScaledBones(const SourcePose& pose, const std::vector<PlacedClip>& clips,
                             const std::vector<ChosenNode>& nodes, std::vector<double>& change) {
    std::size_t scaled = 0;
    change.assign(nodes.size(), -1);
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        if (!nodes[node].bone)
            continue;
        bool scales = false;
        for (std::size_t p = 0; p < clips.size() && !scales; ++p) {
            const ImportedChannel* channel = pose.Channel(clips[p].clip, static_cast<NodeIndex>(node));
            if (!channel || channel->scales.empty())
                continue;
            const auto& first = channel->scales.front().value;
            for (const ImportedVectorKey& key : channel->scales)
                for (int c = 0; c < 3; ++c)
                    scales = scales || std::fabs(key.value[c] - first[c]) > 1e-5 * std::max(1.0f, std::fabs(first[c]));
        }
        if (!scales)
            continue;
        ++scaled;
        change[node] = 0;
        Vec3d own{}, t{};
        Quatd r;
        DecomposeTRS(pose.Local(-1, static_cast<NodeIndex>(node), 0), &t, &r, &own);
        for (const PlacedClip& clip : clips) {
            const ImportedChannel* channel = pose.Channel(clip.clip, static_cast<NodeIndex>(node));
            if (!channel)
                continue;
            for (const ImportedVectorKey& key : channel->scales)
                for (std::size_t c = 0; c < 3; ++c)
                    if (std::fabs(own[c]) > 0 && std::isfinite(key.value[c]))
                        change[node] = std::max(change[node], std::fabs(key.value[c] / own[c] - 1));
        }
    }
    return scaled;
}

// The nodes from a joint's node up to (not including) its joint's parent
// target; when target is not an ancestor, up to the root and down again.
std::vector<NodeIndex> PathToJointParent(const ImportedScene& scene, std::size_t node, NodeIndex target) {
    std::vector<NodeIndex> path;
    NodeIndex up = scene.nodes[node].parent;
    while (up > 0 && up != target) {
        path.push_back(up);
        up = scene.nodes[static_cast<std::size_t>(up)].parent;
    }
    if (up != target) {
        for (NodeIndex other = target; other > 0; other = scene.nodes[static_cast<std::size_t>(other)].parent)
            path.push_back(other);
    }
    return path;
}

// Each bone's own times, joined by those of the nodes between its joint and
// the joint's parent, as timeline samples.
std::vector<NodeSamples> SampleTimes(const ImportedScene& scene, std::size_t placed,
                                     const std::vector<ChosenNode>& nodes, const std::vector<NodeTimes>& own) {
    std::vector<NodeSamples> samples(nodes.size());
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        if (!nodes[node].bone)
            continue;
        NodeTimes times = own[node];
        if (nodes[node].ownJoint) {
            for (NodeIndex between : PathToJointParent(scene, node, nodes[node].jointParent)) {
                for (std::size_t p = 0; p < placed; ++p) {
                    const NodeTimes& their = own[static_cast<std::size_t>(between)];
                    for (const auto* list : {&their.rotation, &their.position}) {
                        if (list->empty())
                            continue;
                        const std::vector<double>& add = (*list)[p];
                        times.rotation[p].insert(times.rotation[p].end(), add.begin(), add.end());
                        times.position[p].insert(times.position[p].end(), add.begin(), add.end());
                    }
                }
            }
        }
        for (std::size_t p = 0; p < placed; ++p) {
            SortUnique(times.rotation[p]);
            SortUnique(times.position[p]);
            for (double t : times.rotation[p])
                samples[node].rotation.push_back({p, t});
            for (double t : times.position[p])
                samples[node].position.push_back({p, t});
        }
    }
    return samples;
}

// Each node's joint translation at rest, relative to its joint's parent.
std::vector<Vec3d> RestTranslations(const std::vector<ChosenNode>& nodes, const std::vector<Affine>& worldAtRest) {
    auto unscaled = [&](NodeIndex node) {
        return node < 0 ? Affine{} : WithoutScale(worldAtRest[static_cast<std::size_t>(node)]);
    };
    std::vector<Vec3d> rest(nodes.size());
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        if (nodes[node].bone) {
            const Affine joint = Inverse(unscaled(nodes[node].jointParent)) * unscaled(static_cast<NodeIndex>(node));
            rest[node] = joint.Translation();
        }
    }
    return rest;
}

// nodeToWorld at one sample time, of only the nodes asked for and their
// ancestors, each made once per sample by the products SourcePose::World
// forms: a sample that one node needs poses its chain, not the scene.
class WorldAtSample {
public:
    explicit WorldAtSample(const SourcePose& pose)
        : pose(pose), world(pose.Scene().nodes.size()), madeFor(pose.Scene().nodes.size(), 0) {}

    void MoveTo(int clipIndex, double clipSeconds) {
        clip = clipIndex;
        seconds = clipSeconds;
        ++sample;
    }

    const Affine& Of(NodeIndex node) {
        const std::vector<ImportedNode>& nodes = pose.Scene().nodes;
        chain.clear();
        for (NodeIndex n = node; n >= 0 && madeFor[static_cast<std::size_t>(n)] != sample;) {
            chain.push_back(n);
            const NodeIndex parent = nodes[static_cast<std::size_t>(n)].parent;
            n = parent < n ? parent : -1; // World takes a parent that comes later as the identity
        }
        for (auto n = chain.rbegin(); n != chain.rend(); ++n) {
            const std::size_t at = static_cast<std::size_t>(*n);
            const Affine local = pose.Local(clip, *n, seconds);
            const NodeIndex parent = nodes[at].parent;
            world[at] =
                parent >= 0 ? (parent < *n ? world[static_cast<std::size_t>(parent)] : Affine{}) * local : local;
            madeFor[at] = sample;
        }
        return world[static_cast<std::size_t>(node)];
    }

private:
    const SourcePose& pose;
    int clip = -1;
    double seconds = 0;
    std::size_t sample = 0;    // the current one, counted from 1
    std::vector<Affine> world; // per node, valid where madeFor is sample
    std::vector<std::size_t> madeFor;
    std::vector<NodeIndex> chain; // scratch: nodes to make, child first
};

// Every bone's keys: its transform relative to its source parent, unscaled,
// at each of its samples; and how far its joint moves from rest. At each
// sample time only the nodes that need it, and their ancestors, are posed.
void EvaluateKeys(const ImportedScene& scene, const SourcePose& pose, const std::vector<PlacedClip>& clips,
                  const std::vector<ChosenNode>& nodes, const std::vector<NodeSamples>& samples,
                  const std::vector<Affine>& worldAtRest, std::vector<SampledNode>& sampled) {
    // Samples in timeline order, each with the nodes that need it (true: a
    // rotation key, false: a position key).
    std::map<Sample, std::vector<std::pair<NodeIndex, bool>>> needs;
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        for (const Sample& s : samples[node].rotation)
            needs[s].push_back({static_cast<NodeIndex>(node), true});
        for (const Sample& s : samples[node].position)
            needs[s].push_back({static_cast<NodeIndex>(node), false});
    }
    WorldAtSample world(pose);
    auto unscaled = [&](WorldAtSample& posed, NodeIndex node) {
        return node < 0 ? Affine{} : WithoutScale(posed.Of(node));
    };
    auto sourceParent = [&](NodeIndex node) { return SourceParentBone(scene, nodes, static_cast<std::size_t>(node)); };
    const std::vector<Vec3d> restTranslation = RestTranslations(nodes, worldAtRest);

    for (const auto& sample : needs) {
        const std::size_t p = sample.first.first;
        const double clipSeconds = sample.first.second;
        const double seconds = clips[p].startSeconds + clipSeconds;
        world.MoveTo(clips[p].clip, clipSeconds);
        for (const auto& need : sample.second) {
            const NodeIndex node = need.first;
            SampledNode& to = sampled[static_cast<std::size_t>(node)];
            const Affine local = Inverse(unscaled(world, sourceParent(node))) * unscaled(world, node);
            if (need.second) {
                to.rotations.push_back({seconds, RotationOf(local)});
                continue;
            }
            to.positions.push_back({seconds, local.Translation()});
            const Affine joint =
                Inverse(unscaled(world, nodes[static_cast<std::size_t>(node)].jointParent)) * unscaled(world, node);
            to.largestMove = std::max(to.largestMove,
                                      Distance(joint.Translation(), restTranslation[static_cast<std::size_t>(node)]));
        }
    }
}

} // namespace

KeySampling SampleKeys(const ImportedScene& scene, const SourcePose& pose, const std::vector<PlacedClip>& clips,
                       const BoneChoice& bones, const std::vector<Affine>& worldAtRest) {
    KeySampling sampling;
    const std::vector<NodeTimes> own =
        OwnTimes(pose, clips, bones.nodes, DeparturesFromRest(scene, pose, bones.nodes, worldAtRest));
    sampling.scaledBones = CountScaledBones(pose, clips, bones.nodes, sampling.scaleChange);
    const std::vector<NodeSamples> samples = SampleTimes(scene, clips.size(), bones.nodes, own);
    sampling.nodes.assign(scene.nodes.size(), SampledNode{});
    EvaluateKeys(scene, pose, clips, bones.nodes, samples, worldAtRest, sampling.nodes);
    return sampling;
}
