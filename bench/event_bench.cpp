// Posting and delivering events beside the plain copies delivery cannot avoid (two Event-sized copies per
// event: into the queue and out of it). BM_EventPostDeliver also reports its throughput as a fraction of
// the baseline's, measured in the same run ("vs_baseline"; 1.0 = as fast as the two copies). Only the used
// part of the payload travels, so a small event beats the baseline and a full one approaches it.
#include "GameClient/Event/EventHandler.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
class Sink : public EventHandler
{
public:
    Sink() : EventHandler(nullptr) {}
    int16_t Handle(Event& event) override
    {
        sum += event.GetType();
        return 0;
    }
    uint64_t sum = 0;
};

// The two copies per event, for count events.
struct CopyBaseline
{
    explicit CopyBaseline(int count)
        : source(sizeof(Event), 1), ring(sizeof(Event) * static_cast<size_t>(count)), record(sizeof(Event)),
          n(count)
    {
    }
    void Run()
    {
        for (int i = 0; i < n; ++i)
        {
            unsigned char* slot = ring.data() + sizeof(Event) * static_cast<size_t>(i);
            std::memcpy(slot, source.data(), sizeof(Event));
            benchmark::ClobberMemory();
            std::memcpy(record.data(), slot, sizeof(Event));
            benchmark::DoNotOptimize(record.data());
            benchmark::ClobberMemory();
        }
    }
    std::vector<unsigned char> source, ring, record;
    int n;
};

void PostAndDeliver(EventHandler& from, Sink& sink, Event& event, int count)
{
    for (int i = 0; i < count; ++i)
        from.PostTo(&sink, event);
    sink.HandleEvents();
}

// Processor time in nanoseconds (the machine is shared, so wall time would count other programs).
double CpuNs() { return static_cast<double>(std::clock()) * 1e9 / CLOCKS_PER_SEC; }

// Processor nanoseconds per event of a step, repeated for at least 200 ms.
template <class F> double NsPerEvent(F&& step, int count)
{
    double start = CpuNs();
    long reps = 0;
    while (CpuNs() - start < 2e8)
    {
        for (int r = 0; r < 100; ++r)
            step();
        reps += 100;
    }
    return (CpuNs() - start) / (static_cast<double>(reps) * count);
}

void BM_EventPostDeliver(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Sink sink;
    EventHandler from(nullptr);
    Event event(ET_QuorListItem);
    event.SetParam(0, int32_t{7});
    if (state.range(1))
    {
        // Worst case: the whole payload budget in use.
        std::vector<char> text(Event::csMaxPayload, 'x');
        text.back() = '\0';
        event.SetParam(1, text.data());
    }
    else
        event.SetParam(1, "a short text parameter");
    // Grow the queue once, as in a running program.
    PostAndDeliver(from, sink, event, 180);

    CopyBaseline baseline(count);
    double baselineNs = NsPerEvent([&] { baseline.Run(); }, count);

    double start = CpuNs();
    int64_t rounds = 0;
    for (auto _ : state)
    {
        PostAndDeliver(from, sink, event, count);
        ++rounds;
    }
    double oursNs = (CpuNs() - start) / (static_cast<double>(rounds) * count);
    benchmark::DoNotOptimize(sink.sum);
    state.SetItemsProcessed(rounds * count);
    state.counters["ns_per_event"] = oursNs;
    state.counters["baseline_ns"] = baselineNs;
    state.counters["vs_baseline"] = baselineNs / oursNs;
}

// Creating and deleting one handler among many live ones (a screen making and dropping its controls). With
// argument 1 the handler leaves an event queued at its parent, which must then lose its source; the other
// handlers hold queued events of their own.
void BM_HandlerDeleteAmongMany(benchmark::State& state)
{
    const bool leavesEvent = state.range(1) != 0;
    EventHandler root(nullptr);
    std::vector<std::unique_ptr<EventHandler>> others;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        others.push_back(std::make_unique<EventHandler>(&root));
        root.PostTo(others.back().get(), ET_Key);
    }
    for (auto _ : state)
    {
        auto* pChild = new EventHandler(&root);
        if (leavesEvent)
            pChild->PostTo(&root, ET_ShutdownDone);
        delete pChild;
        root.ClearQueue();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EventCopyBaseline(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CopyBaseline baseline(count);
    for (auto _ : state)
        baseline.Run();
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

// Arguments: events per pass, and 1 for a full payload.
BENCHMARK(BM_EventPostDeliver)->Args({10, 0})->Args({100, 0})->Args({180, 0})->Args({180, 1});
BENCHMARK(BM_EventCopyBaseline)->Arg(10)->Arg(100)->Arg(180);
// Arguments: other live handlers, and 1 when the deleted handler leaves a queued event behind.
BENCHMARK(BM_HandlerDeleteAmongMany)->Args({50, 0})->Args({50, 1})->Args({1000, 0})->Args({1000, 1});
