#pragma once

// The host side of the VST3 interfaces, as small as the tests need: an in-memory stream, parameter
// change queues, an event list and a loaded bundle. Host objects live on the test's stack; their
// reference counts are kept so that a test can see the plug-in give back what it took.

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst3/vst3_api.h"

namespace vst3host
{

template <class Owner>
struct Slot
{
    const void* table;
    Owner* owner;
};

class MemoryStream
{
public:
    MemoryStream();
    explicit MemoryStream(std::vector<uint8_t> bytes);
    v3_bstream** Get() { return reinterpret_cast<v3_bstream**>(&mSlot); }
    std::vector<uint8_t>& Bytes() { return mBytes; }
    void Rewind() { mPos = 0; }
    int refs = 1;
    // Largest piece one read or write moves (hosts hand out small pieces too).
    int32_t maxPiece = 1 << 30;

private:
    struct Table : v3_funknown
    {
        v3_bstream stream;
    };
    static const Table kTable;
    Slot<MemoryStream> mSlot;
    std::vector<uint8_t> mBytes;
    std::size_t mPos = 0;
};

class ParamChanges
{
public:
    ParamChanges();
    void Add(v3_param_id id, int32_t offset, double value);
    v3_param_changes** Get() { return reinterpret_cast<v3_param_changes**>(&mSlot); }
    void Clear() { mQueues.clear(); }
    // A careless host: the counts it reports instead of the queues and points it holds (reads fail beyond
    // those); reads counts every get_param_data and get_point.
    bool overrideCount = false;
    uint32_t reportedCount = 0;
    bool overridePoints = false;
    uint32_t reportedPoints = 0;
    uint64_t reads = 0;

    struct Queue
    {
        Slot<Queue> slot;
        v3_param_id id;
        std::vector<std::pair<int32_t, double>> points;
        ParamChanges* owner = nullptr;
    };

private:
    struct Table : v3_funknown
    {
        v3_param_changes changes;
    };
    static const Table kTable;
    Slot<ParamChanges> mSlot;
    std::vector<Queue> mQueues;
    friend struct ParamChangesAccess;
};

class EventList
{
public:
    EventList();
    void Add(const v3_event& event) { mEvents.push_back(event); }
    v3_event_list** Get() { return reinterpret_cast<v3_event_list**>(&mSlot); }
    // A careless host: the count it reports instead of the number of events it holds (get_event fails
    // beyond those).
    bool overrideCount = false;
    uint32_t reportedCount = 0;
    // get_event calls so far.
    uint64_t reads = 0;

private:
    struct Table : v3_funknown
    {
        v3_event_list list;
    };
    static const Table kTable;
    Slot<EventList> mSlot;
    std::vector<v3_event> mEvents;
    friend struct EventListAccess;
};

class HostApplication
{
public:
    HostApplication();
    v3_funknown** Get() { return reinterpret_cast<v3_funknown**>(&mSlot); }
    int refs = 1;

private:
    struct Table : v3_funknown
    {
        v3_host_application app;
    };
    static const Table kTable;
    Slot<HostApplication> mSlot;
    friend struct HostApplicationAccess;
};

// The host's component handler: begin/perform/end edit and restart are counted; setDirty (the second
// handler interface, which a host may not offer) is recorded with the thread it came on.
class ComponentHandler
{
public:
    explicit ComponentHandler(bool offersHandler2 = true);
    v3_component_handler** Get() { return reinterpret_cast<v3_component_handler**>(&mSlot); }
    bool offersHandler2;
    std::vector<bool> dirtyCalls; // the state of each setDirty call
    std::vector<std::thread::id> dirtyThreads;
    int edits = 0;
    int restarts = 0;
    int refs = 1;

private:
    struct Table : v3_funknown
    {
        v3_component_handler handler;
    };
    struct Table2 : v3_funknown
    {
        v3_component_handler2 handler2;
    };
    static const Table kTable;
    static const Table2 kTable2;
    Slot<ComponentHandler> mSlot;
    Slot<ComponentHandler> mSlot2;
    friend struct ComponentHandlerAccess;
};

// A bundle's library, loaded as a host loads it. `error` says why loading failed.
class Module
{
public:
    explicit Module(const std::string& bundlePath);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool Loaded() const { return mFactory != nullptr; }
    const std::string& Error() const { return mError; }
    v3_plugin_factory_cpp** Factory() const { return mFactory; }
    // Any symbol the library shows (null when hidden).
    void* Symbol(const char* name) const;
    std::string libraryPath;

private:
    void* mHandle = nullptr;
    v3_plugin_factory_cpp** mFactory = nullptr;
    bool mEntered = false;
    std::string mError;
};

// Interfaces of one plug-in instance, each holding a reference released by the destructor.
struct Instance
{
    v3_component_cpp** component = nullptr;
    v3_audio_processor_cpp** processor = nullptr;
    v3_edit_controller_cpp** controller = nullptr;
    v3_midi_mapping_cpp** midiMapping = nullptr;

    Instance() = default;
    // Creates the class through the factory and initialises it with `host`.
    Instance(v3_plugin_factory_cpp** factory, const v3_tuid classId, v3_funknown** host);
    // Takes over a component reference and asks it for the other interfaces.
    explicit Instance(v3_component_cpp** owned);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    bool Ok() const { return component && processor && controller; }
    bool initialised = false;
};

// One process call with a main input bus of `in` channels and an output bus of `out` channels.
struct Block
{
    int32_t sampleSize = V3_SAMPLE_32;
    int nFrames = 0;
    std::vector<std::vector<float>> in32, out32;
    std::vector<std::vector<double>> in64, out64;
    bool nullBuffers = false;
    // The output bus's silence bits as the plug-in left them (the host sets them all before the call,
    // so a plug-in that never clears them shows up).
    uint64_t outputSilence = 0;

    Block(int32_t size, int nIn, int nOut, int frames);
    // Runs process; params and events may be null.
    v3_result Run(v3_audio_processor_cpp** processor, ParamChanges* params, EventList* events);
    double Out(int channel, int frame) const;
    double In(int channel, int frame) const;
    void SetIn(int channel, int frame, double value);
};

std::string Utf16(const int16_t* text, std::size_t capacity);

} // namespace vst3host
