var o = {}; o.self = o;
