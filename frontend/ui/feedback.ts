// The maker's feedback page, opened in the default browser at the service address the host hands the page.
import { appConfig } from "../host/config";
import { opener } from "../host/opener";

export function openFeedbackPage(): Promise<null> {
  return opener.openUrl(`${appConfig().serviceUrl}/feedback`);
}
