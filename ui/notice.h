// Notice: a short text shown over whatever screen is up, for a few seconds, to tell the player
// something went differently than asked (a server other than the game's own, a record that had
// to be reset, a call that failed). One notice at a time: a new one replaces the one shown.
//
//   Notice::Show("The data folder /x is full: ...");
//   Notice::CurrentText();  // the text shown now, "" when none (tests read it)
//
// It may be shown before any scene exists; its object survives scene loads and goes when the
// time is up. The text is also written to the log.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace prismdrop {

class Notice : public engine::Component {
 public:
  // How long a notice stays, in seconds of unscaled time (a paused game still shows it).
  static constexpr float kShowSeconds = 6.0f;

  static void Show(std::string_view text);
  // The text shown now; empty when no notice is up.
  static std::string CurrentText();

 protected:
  void Update() override;

 private:
  double shownAt_ = 0.0;  // unscaled time of the last Show

  static inline engine::Handle<Notice> instance_;  // empty until the first Show
};

}  // namespace prismdrop
