// The headless runner under Node: the program's name (argv[0], which its messages start with)
// is the script's path without ".js", as the native program's is its own path.
if (typeof process === "object" && process.argv.length > 1) {
  Module["thisProgram"] = process.argv[1].replace(/\\/g, "/").replace(/\.js$/, "");
}
