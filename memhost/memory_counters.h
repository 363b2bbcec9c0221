// Counting what the in-memory host hands out through interfaces and what
// callers give back, so a test can assert that every path returns what it
// took: scene.Counters().Outstanding() == 0.
#pragma once

#include <map>

// Counts of one scene, or of one modifier (each Skin and Physique modifier
// keeps its own and adds to its scene's).
struct MemInterfaceCounters {
    // Animatable::GetInterface(I_SKIN or I_PHYINTERFACE) answered with an
    // interface, and Animatable::ReleaseInterface giving one back.
    int interfacesGiven = 0;
    int interfacesReleased = 0;
    // IPhysiqueExport::GetContextInterface answered with a context, and
    // IPhysiqueExport::ReleaseContextInterface.
    int contextsGiven = 0;
    int contextsReleased = 0;
    // IPhyContextExport::GetVertexInterface answered with a vertex interface,
    // and IPhyContextExport::ReleaseVertexInterface.
    int vertexInterfacesGiven = 0;
    int vertexInterfacesReleased = 0;
    // Give-backs of something not outstanding: a null, a wrong id, a pointer
    // never handed out, or one given back twice. Not counted as released.
    int badReleases = 0;
    // Handed out but never given back, as in the host: ISkin context data and
    // key-control interfaces (GetInterface(I_KEYCONTROL)). Not outstanding.
    int skinContextsGiven = 0;
    int keyControlsGiven = 0;

    // Interfaces, contexts and vertex interfaces handed out and not yet
    // given back.
    int Outstanding() const {
        return (interfacesGiven - interfacesReleased) + (contextsGiven - contextsReleased) +
               (vertexInterfacesGiven - vertexInterfacesReleased);
    }
};

// The book-keeping of one object that hands out interfaces: its own counters,
// its scene's (may be null), and how many times each pointer is outstanding.
class MemInterfaceLedger {
public:
    explicit MemInterfaceLedger(MemInterfaceCounters* sceneCounters) : scene(sceneCounters) {}

    const MemInterfaceCounters& Counters() const { return own; }

    // Records that p was handed out; given is the counter that grows.
    void Give(const void* p, int MemInterfaceCounters::*given) {
        Bump(given);
        ++outstanding[p];
    }
    // Records that p was given back. False (and a bad release) when p is not
    // outstanding here.
    bool Release(const void* p, int MemInterfaceCounters::*released) {
        auto found = p ? outstanding.find(p) : outstanding.end();
        if (found == outstanding.end() || found->second == 0) {
            Bump(&MemInterfaceCounters::badReleases);
            return false;
        }
        --found->second;
        Bump(released);
        return true;
    }
    // Counts a hand-out that is never given back.
    void Bump(int MemInterfaceCounters::*field) {
        ++(own.*field);
        if (scene)
            ++(scene->*field);
    }

private:
    MemInterfaceCounters own;
    MemInterfaceCounters* scene;
    std::map<const void*, int> outstanding;
};
