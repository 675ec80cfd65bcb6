#pragma once
// OffscreenGlSuite<Base>: a fixture whose test suite shares one 64 × 64 off-screen OpenGL ES device, current during
// each test. Its tests skip, saying why, only when EGL cannot create a context on this machine; a derived SetUp
// returns early when IsSkipped().

#include <gtest/gtest.h>

#include <string>

#include "platform/render/GlDevice.h"

namespace plotwave::scene2d::test {

template <class Base>
class OffscreenGlSuite : public Base {
protected:
    static void SetUpTestSuite() { device_ = platform::GlDevice::CreateOffscreen({64, 64}, &why_).release(); }
    static void TearDownTestSuite() {
        delete device_;
        device_ = nullptr;
    }
    void SetUp() override {
        if (!device_) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why_;
        previous_ = platform::Graphics::SetDevice(device_);
    }
    void TearDown() override {
        if (device_) platform::Graphics::SetDevice(previous_);
        platform::Graphics::EndFrame();
    }

    static inline platform::GlDevice* device_ = nullptr;
    static inline std::string why_;
    platform::RenderDevice* previous_ = nullptr;
};

}  // namespace plotwave::scene2d::test
