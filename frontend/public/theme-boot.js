// Puts the saved theme on the root element before anything is painted, ahead of the app's bundle, so a dark
// start is dark from its first frame. The same rules as ui/theme/theme.ts (the choice under "theme", "light" by
// default, "system" following the desktop); the theme provider takes over once the app runs.
/* global window, document */
(function () {
  var choice;
  try {
    choice = window.localStorage.getItem("theme");
  } catch {
    choice = null; // storage turned off: the default below
  }
  if (choice !== "light" && choice !== "dark" && choice !== "system") choice = "light";
  var prefersDark = typeof window.matchMedia === "function" && window.matchMedia("(prefers-color-scheme: dark)").matches;
  var theme = choice === "dark" || (choice === "system" && prefersDark) ? "dark" : "light";
  var root = document.documentElement;
  root.classList.remove(theme === "dark" ? "light" : "dark");
  root.classList.add(theme);
  root.style.colorScheme = theme;
})();
