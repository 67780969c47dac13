/*
 * Checks that sliderfunc writes its slider's value to the log, both when called directly and when
 * the slider changes. The fixture puts the slider and the component on separate objects and links
 * them by hand.
 */
#include <gtest/gtest.h>

#include "audio/sliderfunc.h"
#include "engine/ui/Slider.h"
#include "support/TestApp.h"

namespace {

class SliderfuncTest : public ::testing::Test {
protected:
    SliderfuncTest()
        : m_slider(m_app.scene().createObject("Volume").addComponent<engine::Slider>()),
          m_func(m_app.scene().createObject("Report").addComponent<sliderfunc>()) {
        m_func.slider = &m_slider;
    }

    testing_support::TestApp m_app;
    engine::LogCapture m_log;
    engine::Slider& m_slider;
    sliderfunc& m_func;
};

TEST_F(SliderfuncTest, EachSliderTestAddsOneMoreReportOfTheSlidersValue) {
    m_slider.setValue(0.25f);
    EXPECT_EQ(m_log.count("音效大小："), 0) << "nothing is listening yet";
    // Each call adds another listener and none replaces the last, so one change of the slider
    // gives two reports. The argument 7 appears in neither.
    m_func.SliderTest(7);
    m_func.SliderTest(7);
    m_slider.setValue(0.5f);
    EXPECT_EQ(m_log.count("音效大小：0.5"), 2);
    EXPECT_FLOAT_EQ(m_slider.value(), 0.5f) << "the report changes nothing";
}

TEST_F(SliderfuncTest, ValueChangedReportsTheSliderNotItsArgument) {
    m_slider.setValue(0.75f);
    m_func.ValueChanged(3);
    ASSERT_EQ(m_log.lines().size(), 1u);
    EXPECT_EQ(m_log.lines()[0].text, "音效大小：0.75");
}

TEST_F(SliderfuncTest, WithoutASliderItSaysSo) {
    m_func.slider = nullptr;
    m_func.SliderTest(0);
    // Both calls must cope with the null slider, and each writes its own message, hence two.
    m_func.ValueChanged(0);
    EXPECT_EQ(m_log.count("sliderfunc on Report: no slider is set"), 2);
}

}  // namespace
