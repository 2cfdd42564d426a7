var c = {}; c.self = c;
var a = [c, [c]];
var s = JSON.stringify(a);
Console.print(c);
c.self = 0;
