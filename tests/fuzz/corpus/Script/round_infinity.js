var x = Math.round(1e308 * 10);
