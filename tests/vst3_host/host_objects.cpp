/*
 * Plays the host for a VST3 plug-in: it builds the C function tables the plug-in calls through,
 * and makes the calls a host would make in return. Get on a host object hands out the address of a
 * slot holding the table and the C++ object, so a call arrives with the slot as self and OwnerOf
 * leads from there to the state. Instance gathers and releases a component's interfaces, and Block
 * passes one buffer of audio with parameter changes and events to process. Calls leave their
 * traces in public counters and fields, which a test reads afterwards.
 */
#include "tests/vst3_host/host_objects.h"

#include <algorithm>
#include <cstring>

namespace vst3host
{
namespace
{
// self is the address of a Slot, not of the object itself, and T must be the type the slot was
// filled for, because the cast checks nothing.
template <class T>
T* OwnerOf(void* self)
{
    return static_cast<Slot<T>*>(self)->owner;
}

// Refuses even v3_funknown, so objects using it are reachable through their Get pointer alone.
// Nulling *obj keeps a caller that ignores the result from using a stale pointer.
v3_result V3_API NoInterface(void*, const v3_tuid, void** obj)
{
    *obj = nullptr;
    return V3_NO_INTERFACE;
}
// Serves as both ref and unref where references are not counted; such an object lives exactly as
// long as the test keeps it.
uint32_t V3_API FixedRef(void*)
{
    return 1;
}
} // namespace

// ----- MemoryStream -----

const MemoryStream::Table MemoryStream::kTable = {
    {[](void* self, const v3_tuid iid, void** obj) -> v3_result {
         if (tubrix::vst3::SameId(iid, v3_bstream_iid) || tubrix::vst3::SameId(iid, v3_funknown_iid))
         {
             // A successful query counts as a reference, which the plug-in must give back through
             // unref. Reaching zero deletes nothing, since the test owns the object.
             ++OwnerOf<MemoryStream>(self)->refs;
             *obj = self;
             return V3_OK;
         }
         *obj = nullptr;
         return V3_NO_INTERFACE;
     },
     [](void* self) -> uint32_t { return static_cast<uint32_t>(++OwnerOf<MemoryStream>(self)->refs); },
     [](void* self) -> uint32_t { return static_cast<uint32_t>(--OwnerOf<MemoryStream>(self)->refs); }},
    {[](void* self, void* buffer, int32_t n, int32_t* done) -> v3_result {
         MemoryStream* s = OwnerOf<MemoryStream>(self);
         // A seek may have put mPos beyond the end; the min turns that into nothing left instead
         // of an unsigned wrap. With 10 bytes and mPos 12 this is 10 - 10 = 0.
         const std::size_t left = s->mBytes.size() - std::min(s->mPos, s->mBytes.size());
         // With 6 bytes left, n = 8 and maxPiece = 3, a read moves 3 bytes and reports 3, so the
         // plug-in has to loop for the rest. A negative n counts as 0.
         const std::size_t take = std::min<std::size_t>({left, static_cast<std::size_t>(std::max(0, n)),
                                                         static_cast<std::size_t>(s->maxPiece)});
         if (take)
             std::memcpy(buffer, s->mBytes.data() + s->mPos, take);
         s->mPos += take;
         if (done)
             *done = static_cast<int32_t>(take);
         // Reaching the end is no error: the result is still V3_OK and *done is 0, so the count is
         // what tells the plug-in to stop.
         return V3_OK;
     },
     [](void* self, void* buffer, int32_t n, int32_t* done) -> v3_result {
         MemoryStream* s = OwnerOf<MemoryStream>(self);
         const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, n)),
                                                        static_cast<std::size_t>(s->maxPiece));
         // Writing inside the data overwrites it in place; writing past the end grows it, with
         // zeros in any gap. With 4 bytes, mPos 6 and 2 bytes to write, the size becomes 8 and
         // bytes 4 and 5 are zero.
         if (s->mPos + take > s->mBytes.size())
             s->mBytes.resize(s->mPos + take);
         std::memcpy(s->mBytes.data() + s->mPos, buffer, take);
         s->mPos += take;
         if (done)
             *done = static_cast<int32_t>(take);
         return V3_OK;
     },
     [](void* self, int64_t pos, int32_t mode, int64_t* result) -> v3_result {
         MemoryStream* s = OwnerOf<MemoryStream>(self);
         // Any mode other than set or current counts from the end: with 10 bytes, pos = -3 then
         // lands on 7.
         int64_t base = mode == V3_SEEK_SET ? 0 : (mode == V3_SEEK_CUR ? static_cast<int64_t>(s->mPos)
                                                                      : static_cast<int64_t>(s->mBytes.size()));
         const int64_t target = base + pos;
         // A refused seek leaves the position as it was. A target beyond the end is accepted, and
         // read and write each cope with it.
         if (target < 0)
             return V3_INVALID_ARG;
         s->mPos = static_cast<std::size_t>(target);
         if (result)
             *result = target;
         return V3_OK;
     },
     [](void* self, int64_t* pos) -> v3_result {
         *pos = static_cast<int64_t>(OwnerOf<MemoryStream>(self)->mPos);
         return V3_OK;
     }},
};

// The slot stores this object's address, so the stream has to stay where it was built: a copy's
// slot would still lead to the original.
MemoryStream::MemoryStream() : mSlot{&kTable, this} {}
MemoryStream::MemoryStream(std::vector<uint8_t> bytes) : mSlot{&kTable, this}, mBytes(std::move(bytes)) {}

// ----- ParamChanges -----

const ParamChanges::Table ParamChanges::kTable = {
    {NoInterface, FixedRef, FixedRef},
    {[](void* self) -> int32_t {
         ParamChanges* c = OwnerOf<ParamChanges>(self);
         // The cast lets a test report a negative count too: a reportedCount of 0xFFFFFFFF reaches
         // the plug-in as -1.
         return c->overrideCount ? static_cast<int32_t>(c->reportedCount) : static_cast<int32_t>(c->mQueues.size());
     },
     [](void* self, int32_t idx) -> v3_param_value_queue** {
         ParamChanges* c = OwnerOf<ParamChanges>(self);
         // Counted before the range check, so reads beyond the held queues show up in the total as
         // well.
         ++c->reads;
         if (idx < 0 || static_cast<std::size_t>(idx) >= c->mQueues.size())
             return nullptr;
         return reinterpret_cast<v3_param_value_queue**>(&c->mQueues[static_cast<std::size_t>(idx)].slot);
     },
     [](void*, v3_param_id*, int32_t*) -> v3_param_value_queue** { return nullptr; }},
};

namespace
{
// The base comes first in memory, so the three v3_funknown functions are followed directly by the
// queue's own, which is the layout the plug-in expects behind the pointer.
struct QueueTable : v3_funknown
{
    v3_param_value_queue queue;
};
const QueueTable kQueueTable = {
    {NoInterface, FixedRef, FixedRef},
    {[](void* self) -> v3_param_id { return OwnerOf<ParamChanges::Queue>(self)->id; },
     [](void* self) -> int32_t {
         ParamChanges::Queue* q = OwnerOf<ParamChanges::Queue>(self);
         // The override sits in the owning ParamChanges and so applies to all of its queues at
         // once.
         if (q->owner && q->owner->overridePoints)
             return static_cast<int32_t>(q->owner->reportedPoints);
         return static_cast<int32_t>(q->points.size());
     },
     [](void* self, int32_t idx, int32_t* offset, double* value) -> v3_result {
         ParamChanges::Queue* q = OwnerOf<ParamChanges::Queue>(self);
         // Point reads go into the same total as queue lookups, failed ones included. A plug-in
         // that trusts an inflated count thus gives itself away by a large number.
         if (q->owner)
             ++q->owner->reads;
         auto& points = q->points;
         if (idx < 0 || static_cast<std::size_t>(idx) >= points.size())
             return V3_INVALID_ARG;
         *offset = points[static_cast<std::size_t>(idx)].first;
         *value = points[static_cast<std::size_t>(idx)].second;
         return V3_OK;
     },
     [](void*, int32_t, double, int32_t*) -> v3_result { return V3_NOT_IMPLEMENTED; }},
};
} // namespace

ParamChanges::ParamChanges() : mSlot{&kTable, this}
{
    // Room for 256 different ids; one more would make the vector reallocate and leave slot owners
    // and handed-out pointers dangling. Clear keeps this capacity, so the object can be refilled
    // for the next block.
    mQueues.reserve(256); // queues hold their own address: they must not move
}

// Keeps one queue per id. Add(7, 0, 0.1), Add(7, 32, 0.5) and Add(9, 0, 1.0) give two queues, the
// first with two points. Points stay in call order and are not sorted by offset.
void ParamChanges::Add(v3_param_id id, int32_t offset, double value)
{
    for (Queue& q : mQueues)
        if (q.id == id)
        {
            q.points.emplace_back(offset, value);
            return;
        }
    mQueues.push_back(Queue{{&kQueueTable, nullptr}, id, {{offset, value}}, this});
    // The queue's final address is known only once it is in the vector, so the slot gets its owner
    // here rather than in the initialiser above.
    mQueues.back().slot.owner = &mQueues.back();
}

// ----- EventList -----

const EventList::Table EventList::kTable = {
    {NoInterface, FixedRef, FixedRef},
    {[](void* self) -> uint32_t {
         const EventList* list = OwnerOf<EventList>(self);
         return list->overrideCount ? list->reportedCount : static_cast<uint32_t>(list->mEvents.size());
     },
     [](void* self, int32_t idx, v3_event* event) -> v3_result {
         // Failed reads count too, so a test can tell how far the plug-in went when reportedCount
         // exceeds the events held.
         ++OwnerOf<EventList>(self)->reads;
         auto& events = OwnerOf<EventList>(self)->mEvents;
         if (idx < 0 || static_cast<std::size_t>(idx) >= events.size())
             return V3_INVALID_ARG;
         *event = events[static_cast<std::size_t>(idx)];
         return V3_OK;
     },
     [](void*, v3_event*) -> v3_result { return V3_NOT_IMPLEMENTED; }},
};

EventList::EventList() : mSlot{&kTable, this} {}

// ----- HostApplication -----

const HostApplication::Table HostApplication::kTable = {
    {[](void* self, const v3_tuid iid, void** obj) -> v3_result {
         if (tubrix::vst3::SameId(iid, v3_host_application_iid) || tubrix::vst3::SameId(iid, v3_funknown_iid))
         {
             ++OwnerOf<HostApplication>(self)->refs;
             *obj = self;
             return V3_OK;
         }
         *obj = nullptr;
         return V3_NO_INTERFACE;
     },
     [](void* self) -> uint32_t { return static_cast<uint32_t>(++OwnerOf<HostApplication>(self)->refs); },
     [](void* self) -> uint32_t { return static_cast<uint32_t>(--OwnerOf<HostApplication>(self)->refs); }},
    {[](void*, v3_str_128 name) -> v3_result {
         tubrix::vst3::CopyUtf16(name, 128, "Tubrix test host");
         return V3_OK;
     },
     [](void*, v3_tuid, v3_tuid, void** obj) -> v3_result {
         *obj = nullptr;
         return V3_NOT_IMPLEMENTED;
     }},
};

HostApplication::HostApplication() : mSlot{&kTable, this} {}

// ----- ComponentHandler -----

struct ComponentHandlerAccess
{
    // Shared by both tables, so self may be either slot. The answer therefore names the wanted
    // slot explicitly instead of returning self, which could carry the wrong table.
    static v3_result Query(void* self, const v3_tuid iid, void** obj)
    {
        ComponentHandler* h = OwnerOf<ComponentHandler>(self);
        if (tubrix::vst3::SameId(iid, v3_component_handler_iid) || tubrix::vst3::SameId(iid, v3_funknown_iid))
        {
            ++h->refs;
            *obj = &h->mSlot;
            return V3_OK;
        }
        // With offersHandler2 off, the request falls through to V3_NO_INTERFACE, as from a host
        // that lacks the second interface.
        if (h->offersHandler2 && tubrix::vst3::SameId(iid, v3_component_handler2_iid))
        {
            ++h->refs;
            *obj = &h->mSlot2;
            return V3_OK;
        }
        *obj = nullptr;
        return V3_NO_INTERFACE;
    }
    // Both slots lead to the same owner, so references taken through either interface end up in
    // one count.
    static uint32_t Ref(void* self) { return static_cast<uint32_t>(++OwnerOf<ComponentHandler>(self)->refs); }
    static uint32_t Unref(void* self) { return static_cast<uint32_t>(--OwnerOf<ComponentHandler>(self)->refs); }
};

const ComponentHandler::Table ComponentHandler::kTable = {
    {&ComponentHandlerAccess::Query, &ComponentHandlerAccess::Ref, &ComponentHandlerAccess::Unref},
    {[](void* self, v3_param_id) -> v3_result {
         // Begin, perform and end share this counter: a complete gesture with one value change
         // adds 3.
         ++OwnerOf<ComponentHandler>(self)->edits;
         return V3_OK;
     },
     [](void* self, v3_param_id, double) -> v3_result {
         ++OwnerOf<ComponentHandler>(self)->edits;
         return V3_OK;
     },
     [](void* self, v3_param_id) -> v3_result {
         ++OwnerOf<ComponentHandler>(self)->edits;
         return V3_OK;
     },
     [](void* self, int32_t) -> v3_result {
         ++OwnerOf<ComponentHandler>(self)->restarts;
         return V3_OK;
     }},
};

const ComponentHandler::Table2 ComponentHandler::kTable2 = {
    {&ComponentHandlerAccess::Query, &ComponentHandlerAccess::Ref, &ComponentHandlerAccess::Unref},
    {[](void* self, v3_bool state) -> v3_result {
         ComponentHandler* h = OwnerOf<ComponentHandler>(self);
         h->dirtyCalls.push_back(state != 0);
         // Pushed together with the state, so entry i of dirtyThreads belongs to entry i of
         // dirtyCalls.
         h->dirtyThreads.push_back(std::this_thread::get_id());
         return V3_OK;
     },
     [](void*, const char*) -> v3_result { return V3_NOT_IMPLEMENTED; },
     [](void*) -> v3_result { return V3_NOT_IMPLEMENTED; },
     [](void*) -> v3_result { return V3_NOT_IMPLEMENTED; }},
};

ComponentHandler::ComponentHandler(bool offers2) : offersHandler2(offers2), mSlot{&kTable, this}, mSlot2{&kTable2, this}
{
}

// ----- Instance -----

Instance::Instance(v3_plugin_factory_cpp** factory, const v3_tuid classId, v3_funknown** host)
{
    void* obj = nullptr;
    // On failure every pointer stays null and initialised stays false, so Ok reports false and the
    // destructor has nothing to do.
    if (!factory || (*factory)->v1.create_instance(factory, classId, v3_component_iid, &obj) != V3_OK || !obj)
        return;
    component = static_cast<v3_component_cpp**>(obj);
    void* p = nullptr;
    if ((*component)->query_interface(component, v3_audio_processor_iid, &p) == V3_OK)
        processor = static_cast<v3_audio_processor_cpp**>(p);
    p = nullptr;
    if ((*component)->query_interface(component, v3_edit_controller_iid, &p) == V3_OK)
        controller = static_cast<v3_edit_controller_cpp**>(p);
    // The MIDI mapping is optional: a plug-in without it leaves the pointer null, and Ok does not
    // ask for it.
    p = nullptr;
    if ((*component)->query_interface(component, v3_midi_mapping_iid, &p) == V3_OK)
        midiMapping = static_cast<v3_midi_mapping_cpp**>(p);
    // The result is kept because the destructor calls terminate only after a successful
    // initialize. Ok does not look at it, so a test that cares must check initialised itself.
    initialised = (*component)->base.initialize(component, host) == V3_OK;
}

// owned must not be null, since it is used at once. Neither initialize nor its matching terminate
// is called for it as long as initialised stays false.
Instance::Instance(v3_component_cpp** owned) : component(owned)
{
    void* p = nullptr;
    if ((*component)->query_interface(component, v3_audio_processor_iid, &p) == V3_OK)
        processor = static_cast<v3_audio_processor_cpp**>(p);
    p = nullptr;
    if ((*component)->query_interface(component, v3_edit_controller_iid, &p) == V3_OK)
        controller = static_cast<v3_edit_controller_cpp**>(p);
    p = nullptr;
    if ((*component)->query_interface(component, v3_midi_mapping_iid, &p) == V3_OK)
        midiMapping = static_cast<v3_midi_mapping_cpp**>(p);
}

Instance::~Instance()
{
    // Terminate comes first, while all references are still held; they are then released in the
    // reverse order of taking them, the component last.
    if (component && initialised)
        (*component)->base.terminate(component);
    if (midiMapping)
        (*midiMapping)->unref(midiMapping);
    if (controller)
        (*controller)->unref(controller);
    if (processor)
        (*processor)->unref(processor);
    if (component)
        (*component)->unref(component);
}

// ----- Block -----

Block::Block(int32_t size, int nIn, int nOut, int frames) : sampleSize(size), nFrames(frames)
{
    // A block of 0 frames still gets one sample per channel, so its channel pointers are valid,
    // while nFrames stays 0 for the call.
    const std::size_t n = static_cast<std::size_t>(std::max(frames, 1));
    if (size == V3_SAMPLE_32)
    {
        in32.assign(static_cast<std::size_t>(nIn), std::vector<float>(n, 0.0f));
        out32.assign(static_cast<std::size_t>(nOut), std::vector<float>(n, 0.0f));
    }
    else
    {
        in64.assign(static_cast<std::size_t>(nIn), std::vector<double>(n, 0.0));
        out64.assign(static_cast<std::size_t>(nOut), std::vector<double>(n, 0.0));
    }
}

// Can be called repeatedly on one block. Outputs are not cleared in between, so samples the
// plug-in doesn't write keep their earlier values.
v3_result Block::Run(v3_audio_processor_cpp** processor, ParamChanges* params, EventList* events)
{
    std::vector<float*> in32p, out32p;
    std::vector<double*> in64p, out64p;
    for (auto& c : in32)
        in32p.push_back(c.data());
    for (auto& c : out32)
        out32p.push_back(c.data());
    for (auto& c : in64)
        in64p.push_back(c.data());
    for (auto& c : out64)
        out64p.push_back(c.data());
    v3_audio_bus_buffers inBus{};
    v3_audio_bus_buffers outBus{};
    const bool is32 = sampleSize == V3_SAMPLE_32;
    inBus.num_channels = static_cast<int32_t>(is32 ? in32.size() : in64.size());
    outBus.num_channels = static_cast<int32_t>(is32 ? out32.size() : out64.size());
    if (is32)
    {
        // With nullBuffers set, the channel counts above still stand, so the plug-in sees channels
        // without any memory behind them.
        inBus.channel_buffers_32 = nullBuffers ? nullptr : in32p.data();
        outBus.channel_buffers_32 = nullBuffers ? nullptr : out32p.data();
    }
    else
    {
        inBus.channel_buffers_64 = nullBuffers ? nullptr : in64p.data();
        outBus.channel_buffers_64 = nullBuffers ? nullptr : out64p.data();
    }
    // Fields not assigned below stay zero or null.
    v3_process_data data{};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = sampleSize;
    data.nframes = nFrames;
    data.num_input_buses = 1;
    data.num_output_buses = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.input_params = params ? params->Get() : nullptr;
    data.input_events = events ? events->Get() : nullptr;
    outBus.channel_silence_bitset = ~uint64_t{0};
    const v3_result result = (*processor)->proc.process(processor, &data);
    outputSilence = outBus.channel_silence_bitset;
    return result;
}

// Widens 32-bit samples to double so that tests can treat both sizes alike. The indices are not
// checked and must lie within the block.
double Block::Out(int channel, int frame) const
{
    return sampleSize == V3_SAMPLE_32 ? out32[static_cast<std::size_t>(channel)][static_cast<std::size_t>(frame)]
                                      : out64[static_cast<std::size_t>(channel)][static_cast<std::size_t>(frame)];
}

double Block::In(int channel, int frame) const
{
    return sampleSize == V3_SAMPLE_32 ? in32[static_cast<std::size_t>(channel)][static_cast<std::size_t>(frame)]
                                      : in64[static_cast<std::size_t>(channel)][static_cast<std::size_t>(frame)];
}

void Block::SetIn(int channel, int frame, double value)
{
    if (sampleSize == V3_SAMPLE_32)
        in32[static_cast<std::size_t>(channel)][static_cast<std::size_t>(frame)] = static_cast<float>(value);
    else
        in64[static_cast<std::size_t>(channel)][static_cast<std::size_t>(frame)] = value;
}

std::string Utf16(const int16_t* text, std::size_t capacity)
{
    return tubrix::vst3::Utf16ToUtf8(text, capacity);
}

} // namespace vst3host
