#pragma once
// How long each moment a phone player should feel vibrates, in milliseconds (Haptics::pulse).
// Short for what repeats quickly, longer for what is rare.

namespace Buzz {
constexpr int kHitMs = 18;      // a counted axe hit
constexpr int kCatchMs = 45;    // a fish caught
constexpr int kSaleMs = 12;     // a bottle sold (several a second)
constexpr int kUpgradeMs = 70;  // an upgrade bought
}  // namespace Buzz
