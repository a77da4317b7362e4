// The program's application object until the game client takes its place: opens the black show window
// and quits when the window is closed.
#pragma once
#include "XPlat/X/xApplication.h"
#include "XPlat/X/xMemory.h"

class ShowApplication : public xApplication, public xObject
{
public:
    ShowApplication();
    ~ShowApplication() override;
    void Start() override;
    void Idle() override;
    void Reset() override;
    void Close() override;
    void Break() override;
};
