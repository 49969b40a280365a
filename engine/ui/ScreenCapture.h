#pragma once
// Screen capture to a PNG file. The renderer implements it; headless runs record the requests so
// tests can see them.

#include <string>
#include <vector>

namespace otlak {

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // Saves the next rendered frame at supersize x the screen size to fileName (a path).
  virtual void capture(const std::string& fileName, int supersize) = 0;
};

class RecordingScreenCapture : public ScreenCapture {
 public:
  struct Request {
    std::string fileName;
    int supersize;
  };
  void capture(const std::string& fileName, int supersize) override {
    requests_.push_back(Request{fileName, supersize});
  }
  const std::vector<Request>& requests() const { return requests_; }

 private:
  std::vector<Request> requests_;
};

}  // namespace otlak
