#pragma once
// Easing curves: pure functions from progress t in [0, 1] to eased progress.

namespace eng::easing {

float linear(float t);            // t
float in(float t, float rate);    // t^rate: slow start
float out(float t, float rate);   // t^(1/rate): slow end
float inOut(float t, float rate); // in for the first half, out for the second
float backIn(float t);            // pulls back below 0 before going
float backOut(float t);           // overshoots past 1, then settles
float backInOut(float t);         // back-in first half, back-out second half
float bounceOut(float t);         // lands at 1 with decaying bounces
float bounceIn(float t);          // mirror of bounceOut: bounces at the start
float bounceInOut(float t);       // bounce-in first half, bounce-out second half

} // namespace eng::easing
