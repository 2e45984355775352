import { describe, expect, it } from "vitest";
import { isSelfContainedScript } from "./scriptForm";

describe("evaluate's script form check", () => {
  it.each([
    ["arrow IIFE", "(() => { return 1; })()", true],
    ["function expression called after", "(function() { return document.title; })()", true],
    ["function expression called inside", "(function () { return 1; }())", true],
    ["called inside with arguments", "(function (a) { return a; }(1))", false],
    ["async arrow", "(async () => { await 0; return 1; })()", true],
    ["async function", "(async function() { return 1; })()", true],
    ["leading comment line", "// read the title\n(() => { return 1; })()", true],
    ["surrounding blanks and trailing code", "  \n(() => { return 1; })();\nconsole.log(1)  ", true],
    ["bare expression", "document.title", false],
    ["arrow with parameters", "((x) => { return x; })(1)", false],
    ["not called", "(() => { return 1; })", false],
    ["form only inside a line", "var x = (() => { return 1; })()", false],
    ["empty", "", false],
  ])("%s", (_case, script, passes) => {
    expect(isSelfContainedScript(script)).toBe(passes);
  });
});
