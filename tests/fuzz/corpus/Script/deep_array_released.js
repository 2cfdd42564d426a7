var a = []; var b = [];
for (i = 0; i < 100000; i++) { a = [a]; b = [b]; }
var x = a =! b;
