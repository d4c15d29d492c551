#pragma once
// The Math object of both script languages: the constants and functions under their
// lower-case names, all hidden from enumeration. ActionScript 2 finds it as _global's
// "math" (member names are case-insensitive, so Math reaches it too); the ActionScript 3
// class "Math" receives a copy of its members.

namespace swf {

class ASObject;
class Player;
struct FunctionCall;

// A new Math object of the player.
ASObject* mathInit(Player* player);
// Gives an object the members of a Math object (the ActionScript 3 class "Math" gets them
// so, with no Math object left over for the collector).
void addMathMembers(ASObject* target);

// The functions, on the numbers of their arguments (a missing one is NaN).
void math_fabs(const FunctionCall& call);
void math_acos(const FunctionCall& call);
void math_asin(const FunctionCall& call);
void math_atan(const FunctionCall& call);
void math_ceil(const FunctionCall& call);
void math_cos(const FunctionCall& call);
void math_exp(const FunctionCall& call);
void math_floor(const FunctionCall& call);
void math_log(const FunctionCall& call);
// The player's generator over 4294967295: 0 and 1 both possible.
void math_random(const FunctionCall& call);
// floor(x + 0.5).
void math_round(const FunctionCall& call);
void math_sin(const FunctionCall& call);
void math_sqrt(const FunctionCall& call);
void math_tan(const FunctionCall& call);
void math_atan2(const FunctionCall& call);
// Of the first two arguments only: a when a > b (a < b for min), else b.
void math_max(const FunctionCall& call);
void math_min(const FunctionCall& call);
void math_pow(const FunctionCall& call);

}  // namespace swf
