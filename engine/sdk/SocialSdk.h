#pragma once
// The social-network SDK as the game sees it. Initialisation is asynchronous: init() returns at
// once and the completion callback runs later on the main thread (the callback asks
// isInitialized() whether it worked). The hide callback gets true when the game is shown again
// and false when the SDK (or the platform: window iconified, page hidden) hides it.

#include <functional>

namespace otlak {

class SocialSdk {
 public:
  using InitCallback = std::function<void()>;
  using HideCallback = std::function<void(bool shown)>;

  virtual ~SocialSdk() = default;

  // ---- what the game calls ----
  virtual bool isInitialized() const = 0;  // a successful initialisation has ended
  virtual void init(InitCallback onInit,
                    HideCallback onHide) = 0;  // starts initialisation; callbacks kept by the SDK
  virtual void activateApp() = 0;              // records an app activation

  // ---- what the platform calls ----
  virtual void beginFrame() {}  // start of every engine frame: pending completions run here
  virtual void hide() = 0;      // the game is hidden: the hide callback gets false
  virtual void show() = 0;      // the game is shown again: the hide callback gets true
};

}  // namespace otlak
