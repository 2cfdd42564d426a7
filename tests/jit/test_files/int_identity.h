/*
BEGIN_TEST_DATA
  f: main
  ret: int
  args: int
  input: 12
  output: 12
  error: ""
  filename: ""
END_TEST_DATA
*/

int main(int input)
{
    return input;
}
