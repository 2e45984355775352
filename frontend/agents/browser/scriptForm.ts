// The form check of the evaluate tool: the script must be a self-contained,
// immediately invoked function, so that its value is what the page hands back.
// A form may start the script or any of its lines (a leading comment is fine),
// and anything may follow it.
const IIFE_FORMS: readonly RegExp[] = [
  /^\(\(\)\s*=>\s*\{[\s\S]*\}\)\s*\(\)/m,
  /^\(function\s*\([^)]*\)\s*\{[\s\S]*\}\)\s*\(\)/m,
  /^\(function\s*\([^)]*\)\s*\{[\s\S]*\}\s*\(\)\)/m,
  /^\(async\s*\(\)\s*=>\s*\{[\s\S]*\}\)\s*\(\)/m,
  /^\(async\s+function\s*\([^)]*\)\s*\{[\s\S]*\}\)\s*\(\)/m,
];

export const SCRIPT_FORM_ERROR =
  "Script must be a self-contained IIFE (Immediately Invoked Function Expression). Examples: (() => { ... })(), (function() { ... })()";

export function isSelfContainedScript(script: string): boolean {
  const trimmed = script.trim();
  return IIFE_FORMS.some((form) => form.test(trimmed));
}
