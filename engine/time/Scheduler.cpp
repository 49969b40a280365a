/*
 * Keeps delayed method calls and routines in one unsorted vector and runs the due ones by picking
 * the smallest due time, then the smallest seq, until none is left. Work enters through invoke and
 * startRoutine; runDue carries it out and hands routines to advance, which runs steps up to the
 * next wait. Cancelling clears an entry's target: outside a pass the entry is erased at once,
 * during one the sweep at the end drops it.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"

namespace otlak {

// The name is checked when the call is requested, so an unknown method is reported here and
// nothing is queued. `due` is an absolute time on the clock passed to runDue, not a delay.
void Scheduler::invoke(Behaviour& target, std::string_view method, double due, float interval,
                       bool repeating) {
  const TypeInfo* type = target.type();
  if (!type || !type->method(method)) {
    engine_->reportError(&target, "invoke",
                         "no method named \"" + std::string(method) + "\" is registered");
    return;
  }
  Entry e;
  e.due = due;
  e.seq = nextSeq_++;
  e.target = &target;
  e.isRoutine = false;
  e.method = std::string(method);
  e.interval = interval;
  e.repeating = repeating;
  entries_.push_back(std::move(e));
}

void Scheduler::cancelInvoke(const Behaviour& target, std::string_view method) {
  for (Entry& e : entries_)
    if (e.target == &target && !e.isRoutine && (method.empty() || e.method == method))
      e.target = nullptr;
  if (!running_) std::erase_if(entries_, [](const Entry& e) { return !e.target; });
}

// Inside a one-shot call this no longer counts that call, since runDue clears its target first; a
// repeating call still counts.
bool Scheduler::isInvoking(const Behaviour& target, std::string_view method) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.target == &target && !e.isRoutine && (method.empty() || e.method == method);
  });
}

// Returns 0 when refused; real ids start at 1. An id also comes back for a routine that already
// ended during this call.
std::uint64_t Scheduler::startRoutine(Behaviour& owner, Routine routine) {
  if (!owner.gameObject().activeInHierarchy()) {
    engine_->reportError(&owner, "startRoutine",
                         "cannot start a routine on an object that is switched off");
    return 0;
  }
  Entry e;
  e.due = engine_->time().time();
  e.target = &owner;
  e.isRoutine = true;
  e.routineId = nextRoutineId_++;
  e.routine = std::move(routine);
  const std::uint64_t id = e.routineId;
  // Steps before the first wait run now, as part of the call.
  if (advance(e, engine_->time().time())) {
    // Numbered after the first steps have run, so calls those steps scheduled for the same due
    // time go first.
    e.seq = nextSeq_++;
    entries_.push_back(std::move(e));
  }
  return id;
}

void Scheduler::stopRoutine(const Behaviour& owner, std::uint64_t id) {
  // A routine inside advance is not in entries_, so this flag is what reaches it; advance reads it
  // when the current step returns.
  if (executingOwner_ == &owner && executingId_ == id) executingStopped_ = true;
  for (Entry& e : entries_)
    if (e.target == &owner && e.isRoutine && e.routineId == id) e.target = nullptr;
  if (!running_) std::erase_if(entries_, [](const Entry& e) { return !e.target; });
}

void Scheduler::stopRoutines(const Behaviour& owner) {
  if (executingOwner_ == &owner) executingStopped_ = true;
  for (Entry& e : entries_)
    if (e.target == &owner && e.isRoutine) e.target = nullptr;
  if (!running_) std::erase_if(entries_, [](const Entry& e) { return !e.target; });
}

// Unlike stopRoutines, this also drops the owner's scheduled calls, so no queued entry keeps
// pointing to it.
void Scheduler::forget(const Behaviour& owner) {
  if (executingOwner_ == &owner) executingStopped_ = true;
  for (Entry& e : entries_)
    if (e.target == &owner) e.target = nullptr;
  if (!running_) std::erase_if(entries_, [](const Entry& e) { return !e.target; });
}

void Scheduler::clear() {
  if (executingOwner_) executingStopped_ = true;
  for (Entry& e : entries_) e.target = nullptr;
  if (!running_) entries_.clear();
}

bool Scheduler::advance(Entry& e, double now) {
  // Keeps track of the running routine so that a step switching its own object off ends it.
  Behaviour* prevOwner = executingOwner_;
  // Saved here and restored at the end because a step may call startRoutine, which enters advance
  // again for another routine.
  const std::uint64_t prevId = executingId_;
  const bool prevStopped = executingStopped_;
  executingOwner_ = e.target;
  executingId_ = e.routineId;
  executingStopped_ = false;
  bool alive = true;
  const auto& ops = e.routine.ops();
  while (alive) {
    if (e.pc >= ops.size()) {
      alive = false;
      break;
    }
    const Routine::Op& op = ops[e.pc];
    if (op.kind == Routine::Op::Wait) {
      // A wait takes two visits: the first sets due and leaves pc in place, the second moves on. A
      // wait of 5 reached at now = 10 gives due = 15.
      if (!e.waiting) {
        e.waiting = true;
        e.due = now + op.seconds;
        break;
      }
      e.waiting = false;
      ++e.pc;
      continue;
    }
    bool threw = false;
    std::optional<float> again;
    engine_->guard(e.target, "routine", [&] {
      // Stays true if an exception cuts the step short, which ends the routine below.
      threw = true;
      if (op.kind == Routine::Op::Step)
        op.step();
      else
        again = op.repeat();
      threw = false;
    });
    if (threw || executingStopped_) {
      alive = false;
      break;
    }
    // pc stays on the repeat, so the same function is called again when due; nullopt falls through
    // to the next op.
    if (op.kind == Routine::Op::Repeat && again) {
      e.due = now + *again;
      break;
    }
    ++e.pc;
  }
  const bool stopped = executingStopped_;
  executingOwner_ = prevOwner;
  executingId_ = prevId;
  executingStopped_ = prevStopped;
  return alive && !stopped;
}

void Scheduler::runDue(double now) {
  running_ = true;
  const std::uint64_t seqLimit = nextSeq_;  // what is scheduled during the pass waits a frame
  // Searches afresh after each call, because a call may add or cancel entries.
  for (;;) {
    std::size_t best = entries_.size();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& e = entries_[i];
      if (!e.target || e.due > now || e.seq >= seqLimit) continue;
      if (best == entries_.size() || e.due < entries_[best].due ||
          (e.due == entries_[best].due && e.seq < entries_[best].seq))
        best = i;
    }
    if (best == entries_.size()) break;
    Entry& e = entries_[best];
    if (!e.isRoutine) {
      Behaviour* target = e.target;
      // Copied because the call may schedule more work, and growing entries_ would leave `e`
      // dangling.
      const std::string method = e.method;
      // Rescheduled before the call, so a cancelInvoke from inside the method finds this entry.
      // Counting from the old due avoids drift: due 2.0 with interval 0.5 becomes 2.5 even when
      // now is 2.1. The new seq is not below seqLimit, so a late call catches up by one run a
      // pass.
      if (e.repeating) {
        e.due = e.interval > 0.0f ? e.due + e.interval : now;
        e.seq = nextSeq_++;
      } else {
        e.target = nullptr;
      }
      if (const auto* fn = target->type()->method(method)) {
        engine_->guard(target, "scheduled call \"" + method + "\"", [&] { (*fn)(*target); });
      }
    } else {
      // The entry leaves its slot (empty, so the sweep below drops it) and comes back when due.
      Entry moved = std::exchange(e, Entry{});
      if (advance(moved, now)) {
        moved.seq = nextSeq_++;
        entries_.push_back(std::move(moved));
      }
    }
  }
  std::erase_if(entries_, [](const Entry& e) { return !e.target; });
  running_ = false;
}

}  // namespace otlak
