// The skin screen ("Skin"): a grid of the six skin entries, named "1" to "6".
// The current skin is marked, skins not yet earned by the total of cleared
// levels are locked, and choosing one stores it and goes back to the screen
// whose settings panel led here, with the panel open.
//
// An entry's images, in hierarchy order: the card (with the button), the
// choice frame (tinted grey on the current skin), the skin's picture, and
// the lock veil (tinted half-transparent grey on a locked skin); its text
// names the skin and turns grey when locked.
#pragma once

#include "platform/engine/Behaviour.h"

namespace vemo {

class SelectSkinController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<SelectSkinController>& type);

    void Start() override;
    void OnClickSkin(engine::SceneObject entry);
};

}  // namespace vemo
