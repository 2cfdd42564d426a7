/*
BEGIN_TEST_DATA
  f: gain
  ret: block
  args: block
  input: "ramp.wav"
  output: "ramp_doubled.wav"
  error: ""
END_TEST_DATA
*/

block gain(block b)
{
    for (auto& s : b)
        s *= 2.0f;

    return b;
}
