import { describe, expect, it } from "vitest";
import { formatCallStep, formatResultStep } from "./reasoningSteps";

describe("reasoning step formats", () => {
  it.each([
    ["no input", "goback", {}, "⚙️ **goback**"],
    ["text field quoted, unescaped", "goto", { url: 'http://a/?q="x"' }, '⚙️ **goto**\n  🤖 url: "http://a/?q="x""'],
    [
      "other values as compact JSON, one line per field",
      "extract_table",
      { n: 3, list: [{ a: 1 }], flag: false, none: null },
      '⚙️ **extract_table**\n  🤖 n: 3\n  🤖 list: [{"a":1}]\n  🤖 flag: false\n  🤖 none: null',
    ],
  ])("call step: %s", (_case, name, input, expected) => {
    expect(formatCallStep(name, input)).toBe(expected);
  });

  it.each([
    ["success with message", { success: true, message: "Navigated to http://x/" }, "📄 **Result**\n  ✅ Success: true\n  📝 Message: Navigated to http://x/"],
    ["failure with error", { success: false, error: "boom" }, "📄 **Result**\n  ❌ Success: false\n  ⚠️ Error: boom"],
    ["empty message and error are left out", { success: true, message: "", error: "" }, "📄 **Result**\n  ✅ Success: true"],
    ["result as compact JSON", { success: true, result: { a: [1, "x"] } }, '📄 **Result**\n  ✅ Success: true\n  📊 Result: {"a":[1,"x"]}'],
    ["a null result is still a result", { success: true, result: null }, "📄 **Result**\n  ✅ Success: true\n  📊 Result: null"],
    ["an undefined result has no result line", { success: true, result: undefined }, "📄 **Result**\n  ✅ Success: true"],
    [
      "object without success, indented JSON",
      { a: 1, b: { c: 2 } },
      '📄 **Result**\n  {\n    "a": 1,\n    "b": {\n      "c": 2\n    }\n  }',
    ],
    ["anything else as compact JSON", [1, 2], "📄 **Result**\n  [1,2]"],
    ["a text as a JSON string", "plain", '📄 **Result**\n  "plain"'],
  ])("result step: %s", (_case, result, expected) => {
    expect(formatResultStep(result)).toBe(expected);
  });
});
