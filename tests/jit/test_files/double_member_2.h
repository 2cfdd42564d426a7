/*
BEGIN_TEST_DATA
  f: test
  ret: double
  args: double
  input: 12.0
  output: 14.5
  error: ""
  filename: "double_member_2"
END_TEST_DATA
*/

struct X
{
    double v = 2.5;
};

X x;

double test(double input)
{
    return input + x.v;
}
