// A screen canvas on SDL's dummy video driver, closed again after each test.
#pragma once
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include <gtest/gtest.h>
#include <memory>

class ScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Pixels of a canvas's picture.
    static uint8_t Pixel(const WinCanvas& canvas, int x, int y) { return canvas.GetTarget().rows[y][x]; }

    WinScreenCanvas* m_screen = nullptr;
};
