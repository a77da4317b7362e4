// The session's start time and duration in seconds.
#pragma once
#include <cstdint>

// Stores the current time (seconds since 1970) as the session's start.
void StartSession();
// 0 until StartSession.
int64_t GetSessionStartTime();
// Seconds since StartSession; a negative result (the clock went back) is reported and gives 0.
int32_t GetSessionDuration();

// Replaces the clock (tests); nullptr restores the system's.
using SessionTimeSource = int64_t (*)();
void SetSessionTimeSource(SessionTimeSource source);
