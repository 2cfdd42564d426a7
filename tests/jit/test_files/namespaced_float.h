/*
BEGIN_TEST_DATA
  f: "Shapes::half"
  ret: float
  args: float
  input: 3.0
  output: 1.5
  error: ""
END_TEST_DATA
*/

namespace Shapes
{
    float half(float x)
    {
        return x * 0.5f;
    }
}
