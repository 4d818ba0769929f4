// A slider and the text item beside it that shows its position.
#pragma once

#include "OString.h"
#include "UControl.h"

class LinkedSlider {
public:
    void Bind(const UWindow* page, int sliderId, int valueId) {
        m_slider.Bind(page, sliderId);
        m_value.Bind(page, valueId);
    }
    USlider& Slider() { return m_slider; }
    UText& Value() { return m_value; }
    void ShowPosition() { m_value.SetText(OString::FromInt(m_slider.GetPos())); }

private:
    USlider m_slider;
    UText m_value;
};
