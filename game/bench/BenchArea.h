#pragma once
// A trigger area of the burst benchmark: counts the Enter and Exit events it hears.

#include "engine/scene/Component.h"

class BenchArea : public otlak::Behaviour {
 public:
  void onTriggerEnter(otlak::Collider& other) override;  // counts
  void onTriggerExit(otlak::Collider& other) override;   // counts

  long long entered() const { return entered_; }  // Enter events so far
  long long exited() const { return exited_; }    // Exit events so far

 private:
  long long entered_ = 0;
  long long exited_ = 0;
};
