#pragma once
// Scheduled calls (by registered method name) and timed routines of behaviours, kept in one queue
// ordered by due time, then by request order. Runs in frame step 5.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time/Routine.h"

namespace otlak {

class Behaviour;
class Engine;

class Scheduler {
 public:
  explicit Scheduler(Engine& engine) : engine_(&engine) {}

  void invoke(Behaviour& target, std::string_view method, double due, float interval,
              bool repeating);
  void cancelInvoke(const Behaviour& target, std::string_view method);  // "" = all of target
  bool isInvoking(const Behaviour& target, std::string_view method) const;

  std::uint64_t startRoutine(Behaviour& owner, Routine routine);
  void stopRoutine(const Behaviour& owner, std::uint64_t id);
  void stopRoutines(const Behaviour& owner);  // object switched off
  void forget(const Behaviour& owner);        // component destroyed: calls and routines

  void runDue(double now);  // everything due at or before now, in order
  void clear();
  std::size_t pending() const { return entries_.size(); }

 private:
  struct Entry {
    double due;
    std::uint64_t seq;
    Behaviour* target;
    bool isRoutine;
    // invoke
    std::string method;
    float interval = 0.0f;
    bool repeating = false;
    // routine
    std::uint64_t routineId = 0;
    Routine routine;
    std::size_t pc = 0;
    bool waiting = false;  // the wait at pc has begun
  };
  // Runs routine steps from pc until a wait; returns false when finished.
  bool advance(Entry& e, double now);

  Engine* engine_;
  std::vector<Entry> entries_;
  std::uint64_t nextSeq_ = 1;
  std::uint64_t nextRoutineId_ = 1;
  bool running_ = false;
  Behaviour* executingOwner_ = nullptr;  // routine whose steps are running now
  std::uint64_t executingId_ = 0;
  bool executingStopped_ = false;
};

}  // namespace otlak
